-- The developer switch: the game reads this folder only when it is on.
DEV_DATA = { EnableEditor = true }
