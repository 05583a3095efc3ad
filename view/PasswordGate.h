#pragma once
// The password lock in front of a guarded command: asks through the main
// window when the action's switch is on and a password is stored, shows the
// action's message on a wrong password and says whether the command may run.
#include "core/settings/PasswordGates.h"

bool PassPasswordGate(GuardedAction action);
