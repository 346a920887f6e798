UID = { Value = 3 }
Tiles = { { ID = 1, X = 1, Y = 1 } }
BGScene = { Info = { Width = 4 } }
for i = 1, 8 do BGScene[i] = BGScene end
BGScene.A = BGScene
