-- Developer switches. Shipped off; a developer turns the scene editor (F2 on any screen
-- with a background scene) on here or in a "dev.lua" of the application-data folder's "dev".
DEV_DATA = {
   EnableEditor = false,
}
