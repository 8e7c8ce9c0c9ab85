// The look every window of the program shares: Qt's Fusion style and a font at which every
// caption fits the stated geometry.
#pragma once

void ApplyProgramLook();
