/*
 * Checks how delegates compare and how an event manager keeps and calls a list of them. A call
 * walks the list in order, hands each delegate the same parameter, stops at the first that answers
 * true and returns that answer. Handlers add a letter to a string passed as the parameter, so the
 * log shows who ran and in what order. Some handlers also change the list while it is being
 * walked, which pins down what a running call does with entries removed, added or cleared under
 * it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kivlib/core/Delegate.h"

namespace {

using KivLib::CDelegate;
using KivLib::CDelegateBase;
using KivLib::CDelegateStatic;
using KivLib::CEventManager;

// Each listener writes its letter into the log passed as the call's parameter.
struct Listener {
  Listener(char id, bool answer) : id(id), answer(answer) {}
  virtual ~Listener() = default;
  virtual bool OnEvent(void* param) {
    // Logged before the action runs, so a listener that removes itself or clears the list still
    // leaves its letter.
    static_cast<std::string*>(param)->push_back(id);
    if (action) action();
    return answer;
  }
  // Has the same signature as OnEvent, so a delegate on the same object can differ by its function
  // alone.
  bool OnOther(void*) { return false; }

  char id;
  bool answer;
  std::function<void()> action;
};

// Writes D instead of the B it is constructed with, so the log shows whether the override or the
// base version ran.
struct DerivedListener : Listener {
  DerivedListener() : Listener('B', false) {}
  bool OnEvent(void* param) override {
    static_cast<std::string*>(param)->push_back('D');
    return true;
  }
};

typedef CDelegate<Listener, Listener> ListenerDelegate;

// Each call builds a new delegate object, so adding twice or removing later works only because
// delegates compare by object and function, not by their own address.
ListenerDelegate Bind(Listener& l) { return ListenerDelegate(&l, &Listener::OnEvent); }

bool StaticHandler(void* param) {
  static_cast<std::string*>(param)->push_back('S');
  return false;
}

bool OtherStaticHandler(void*) { return false; }

TEST(Delegate, EventListScenarios) {
  struct Case {
    const char* name;
    // Fills the list; the listeners live in the scenario so that the call can reach them.
    std::function<void(CEventManager&, Listener*, Listener*, Listener*)> setUp;
    const char* log;
    bool answer;
    // Whether the manager still tests true after the call, which it does only while it holds a
    // delegate.
    bool listAfter;
  } cases[] = {
      {"same member delegate twice is held once",
       [](CEventManager& m, Listener* a, Listener*, Listener*) {
         m += Bind(*a);
         m += Bind(*a);
       },
       "A", false, true},
      {"false then true runs both and answers true",
       [](CEventManager& m, Listener* a, Listener* b, Listener*) {
         b->answer = true;
         m += Bind(*a);
         m += Bind(*b);
       },
       "AB", true, true},
      {"true first stops the call",
       [](CEventManager& m, Listener* a, Listener* b, Listener*) {
         a->answer = true;
         m += Bind(*a);
         m += Bind(*b);
       },
       "A", true, true},
      {"removing the only delegate drops the list",
       [](CEventManager& m, Listener* a, Listener*, Listener*) {
         m += Bind(*a);
         m -= Bind(*a);
       },
       "", false, false},
      {"removing a delegate never added changes nothing",
       [](CEventManager& m, Listener* a, Listener* b, Listener*) {
         m += Bind(*a);
         m -= Bind(*b);
         // Right object but another function, so it does not match the entry held for A.
         m -= ListenerDelegate(a, &Listener::OnOther);
         m -= StaticHandler;
       },
       "A", false, true},
      {"a static delegate is not removed by a member delegate bound to nothing",
       [](CEventManager& m, Listener*, Listener*, Listener*) {
         m += StaticHandler;
         m -= ListenerDelegate(nullptr, &Listener::OnEvent);
         m -= OtherStaticHandler;
       },
       "S", false, true},
      {"static delegates are held once and removed by function",
       [](CEventManager& m, Listener* a, Listener*, Listener*) {
         m += StaticHandler;
         m += StaticHandler;
         m += Bind(*a);
         m -= StaticHandler;
       },
       "A", false, true},
      {"a delegate that removes itself skips the one after it",
       [](CEventManager& m, Listener* a, Listener* b, Listener* c) {
         // A sits at index 0. Once it is gone B moves to 0, but the walk goes on to index 1, where
         // C now is, so B is skipped in this pass and stays in the list.
         a->action = [&m, a] { m -= Bind(*a); };
         m += Bind(*a);
         m += Bind(*b);
         m += Bind(*c);
       },
       "AC", false, true},
      {"a delegate added at the end runs in the same pass",
       [](CEventManager& m, Listener* a, Listener* b, Listener* c) {
         // The walk looks at the list's current end, not at its length when the call began, so C
         // runs after B in the same pass.
         a->action = [&m, c] { m += Bind(*c); };
         m += Bind(*a);
         m += Bind(*b);
       },
       "ABC", false, true},
      {"a delegate that clears the list ends the call",
       [](CEventManager& m, Listener* a, Listener* b, Listener*) {
         a->action = [&m] { m.Clear(); };
         m += Bind(*a);
         m += Bind(*b);
       },
       "A", false, false},
  };
  for (const Case& c : cases) {
    // Fresh listeners for each case, since the set-up changes answers and actions. They are
    // declared before the manager and so outlive the delegates that point to them.
    Listener listeners[3] = {{'A', false}, {'B', false}, {'C', false}};
    CEventManager manager;
    c.setUp(manager, &listeners[0], &listeners[1], &listeners[2]);
    std::string log;
    EXPECT_EQ(c.answer, manager(&log)) << c.name;
    EXPECT_EQ(c.log, log) << c.name;
    EXPECT_EQ(c.listAfter, static_cast<bool>(manager)) << c.name;
  }
}

TEST(Delegate, KindsAreNeverEqual) {
  Listener a('A', false);
  CDelegateStatic plain(StaticHandler);
  ListenerDelegate unbound(nullptr, &Listener::OnEvent);
  ListenerDelegate bound = Bind(a);
  // Holds the same null object and the same function as the unbound delegate and differs only in
  // its object type, which is enough to make the two unequal in both directions.
  CDelegate<DerivedListener, Listener> sameFields(static_cast<DerivedListener*>(nullptr), &Listener::OnEvent);
  EXPECT_FALSE(plain.Equals(&unbound));
  EXPECT_FALSE(unbound.Equals(&plain));
  EXPECT_FALSE(unbound.Equals(&sameFields));
  EXPECT_FALSE(sameFields.Equals(&unbound));
  EXPECT_TRUE(bound.Equals(&bound));
  EXPECT_FALSE(bound.Equals(&unbound));
  EXPECT_FALSE(bound.Equals(nullptr));
  EXPECT_TRUE(plain.Equals(&plain));
  EXPECT_FALSE(plain.Equals(nullptr));
  // The copy is a new object that belongs to the caller, who has to delete it.
  CDelegateBase* copy = bound.Copy();
  EXPECT_TRUE(copy->Equals(&bound));
  delete copy;
}

TEST(Delegate, BaseDelegateOnDerivedObjectRunsTheOverride) {
  DerivedListener d;
  // The function is named through the base, but a call through a pointer to a virtual member still
  // picks the object's override.
  CDelegate<Listener, Listener> delegate(&d, &Listener::OnEvent);
  std::string log;
  EXPECT_TRUE(delegate(&log));
  EXPECT_EQ("D", log);
  CEventManager manager;
  manager += delegate;
  log.clear();
  EXPECT_TRUE(manager(&log));
  EXPECT_EQ("D", log);
}

TEST(Delegate, ListSurvivesGrowthDuringACall) {
  // Adding many delegates from inside a call moves the list's block several times.
  CEventManager manager;
  Listener first('A', false);
  Listener more[20] = {{'a', false}, {'b', false}, {'c', false}, {'d', false}, {'e', false},
                       {'f', false}, {'g', false}, {'h', false}, {'i', false}, {'j', false},
                       {'k', false}, {'l', false}, {'m', false}, {'n', false}, {'o', false},
                       {'p', false}, {'q', false}, {'r', false}, {'s', false}, {'t', false}};
  // The twenty delegates are added while the first one is still running, so the manager must not
  // hold on to an address inside the old block. They all run in the same pass, in the order they
  // were added.
  first.action = [&] {
    for (Listener& l : more) manager += Bind(l);
  };
  manager += Bind(first);
  std::string log;
  EXPECT_FALSE(manager(&log));
  EXPECT_EQ("Aabcdefghijklmnopqrst", log);
}

}  // namespace
