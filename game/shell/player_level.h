// The player's level as the profile store keeps it, for the data tables' level gates.
#pragma once

namespace shell {

// Profile value 32 of the current profile; 0 while there is no profile store.
int PlayerLevel();

}  // namespace shell
