// Where the 2D animation library's debug shapes go: the application's debug-draw queue.
#pragma once

// Points particle forces, bone animations and background scenes at dd::DebugDraw. The
// scene editor and the over-panel test are not set here: with no editor F2 opens nothing,
// and until the UI manager answers, no position counts as over a panel.
void InstallAnimationDebugHooks();

// Drops what the animation library holds on the renderer (the particle cache's systems and
// their images); called at shutdown while the renderer is still up.
void ReleaseAnimationResources();
