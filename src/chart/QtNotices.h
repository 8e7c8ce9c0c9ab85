// What Qt says on standard error while it starts that no user of this tool can act on.
#pragma once

// Drops Qt's notice that XDG_RUNTIME_DIR is not set (a user without a login session, as root
// on a server), which Qt answers itself with a private directory, and passes every other
// message on as before. Called before Qt starts; calling it again changes nothing.
void SilenceRuntimeDirectoryNotice();
