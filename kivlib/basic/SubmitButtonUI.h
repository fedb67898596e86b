// The submit button: a button that carries a submit URL, a submit panel and a list of (control,
// attribute) parameters whose current values a receiver of its click collects.
#pragma once

#include <utility>
#include <vector>

#include "kivlib/basic/ButtonUI.h"
#include "kivlib/core/KivString.h"

namespace KivLib {

class CSubmitButtonUI : public CButtonUI {
 public:
  CSubmitButtonUI();
  ~CSubmitButtonUI() override;

  const wchar_t* GetClass(int level = 0) const override;
  LPVOID GetInterface(const wchar_t* name) override;
  bool IsClassID(UINT id) const override;
  UINT GetClassID() const override;
  bool GetAttributeValue(const wchar_t* name, tagUIXVALUE* value) override;
  bool SetAttribute(const wchar_t* name, const wchar_t* value) override;

  const wchar_t* GetSubmitUrl() const { return m_pstrSubmitUrl; }
  void SetSubmitUrl(const wchar_t* url) { SetTextBuffer(&m_pstrSubmitUrl, url); }
  const wchar_t* GetSubmitPanelName() const { return m_pstrSubmitPanel; }
  void SetSubmitPanelName(const wchar_t* name) { SetTextBuffer(&m_pstrSubmitPanel, name); }
  // Looked up at every call: a panel kept from an earlier call may have been reloaded or freed.
  CPanelUI* GetSubmitPanel() const;
  bool AddSubmitParam(const wchar_t* controlName, const wchar_t* attributeName);
  bool RemoveSubmitParam(const wchar_t* controlName);
  void RemoveSubmitParamAll() { m_aParams.clear(); }
  int GetSubmitParamCount() const { return int(m_aParams.size()); }
  const wchar_t* GetSubmitParamName(int index) const;
  // The parameter's attribute text read from its control; empty when it cannot be read.
  CKivString GetSubmitParamValue(int index) const;
  void SetSubmitParamList(const wchar_t* list);

 private:
  wchar_t* m_pstrSubmitUrl;
  wchar_t* m_pstrSubmitPanel;
  // (control name, attribute name) in the order they were added.
  std::vector<std::pair<CKivString, CKivString>> m_aParams;
};

}  // namespace KivLib
