// Beach objects in the saved island: the sprite variant each one shows.
#pragma once

class IslandSaveParticipant;

namespace island_save {
// One for all islands: it keeps nothing of its own.
IslandSaveParticipant& BeachParticipant();
}  // namespace island_save
