-- Sprites of the trophies folder; none yet.
Sprites = {
}
