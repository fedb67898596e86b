// The frame's seams as its parts call them: the real calls unless a test installed stand-ins.
#pragma once

#include "quillmere/MainFrame.h"

const tagMAINFRAMESEAMS& FrameSeams();
