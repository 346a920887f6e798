-- Sprites of the bganim folder; none yet.
Sprites = {
}
