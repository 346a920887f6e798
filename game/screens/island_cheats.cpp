/*
 * Forwards the island's help-tip cheat to the object GetHelp() returns.
 */
#include "game/screens/island_cheats.h"

#include "game/screens/help.h"

void GladeCheats::ResetHelpTips() { GetHelp().ResetTipFlags(); }
