-- Sprites of the decals folder; none yet.
Sprites = {
}
