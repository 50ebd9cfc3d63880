#pragma once
// Scenario commands about what the screen shows:
//   expect-drawn-top X Y PATH   the top-most widget drawn at a point of the 1280x720 screen (X
//                               and Y as fractions 0..1 from the top left), whether it takes
//                               clicks or not, belongs to the object at PATH or to one under
//                               it. Widgets that draw nothing (an empty text, a fully clear
//                               image) do not count.
namespace app {

// Adds the command to the scenario runner (replacing one of the same name); harmless to call
// again. RegisterMissionCommands calls it too.
void RegisterScreenCommands();

}  // namespace app
