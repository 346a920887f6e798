-- Sprites of the story folder; none yet.
Sprites = {
}
