// The Task Scheduler 2.0 interfaces that start the installed program without setup's elevation.
// mingw-w64's header lacks the registration trigger, so it is declared here as documented: the
// trigger's methods followed by its start delay.
#pragma once

#include "kivlib/core/Platform.h"
// Needs the Windows types first.
#include <taskschd.h>

// {0F87369F-A4E5-4CFC-BD3E-73E6154572DD}
constexpr GUID kTaskSchedulerClassId = {
    0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};
// {4C8FEC3A-C218-4E0C-B23D-629024DB91A2}
constexpr GUID kRegistrationTriggerId = {
    0x4c8fec3a, 0xc218, 0x4e0c, {0xb2, 0x3d, 0x62, 0x90, 0x24, 0xdb, 0x91, 0xa2}};

struct IRegistrationTrigger : public ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
};
