-- Sprites of the sprites folder; none yet.
Sprites = {
}
