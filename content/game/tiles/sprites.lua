-- Sprites of the tiles folder; none yet.
Sprites = {
}
