// The one set of scene hooks of the program.
#include "engine/anim/scenes/scene_links.h"

namespace background {

SceneHooks& Hooks() {
  static SceneHooks hooks;
  return hooks;
}

}  // namespace background
