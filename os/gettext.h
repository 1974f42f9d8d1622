// The marks of messages to translate, which xgettext collects for po/ (cmake/po.cmake names
// them as its keywords): _("...") is translated where it stands; N_("...") only marks a text
// that is translated later, with os::translated.
#pragma once

#include "os/os.h"

#define _(message) ::os::translated(message)
#define N_(message) message
