/*
 * Registers MessageBoxHookEnvironment as a global GoogleTest environment during static
 * initialisation, before tests run.
 */
#include "KivWndTestSupport.h"

namespace kivtest {

namespace {

[[maybe_unused]] testing::Environment* const kMessageBoxHook =
    testing::AddGlobalTestEnvironment(new MessageBoxHookEnvironment);

}  // namespace

}  // namespace kivtest
