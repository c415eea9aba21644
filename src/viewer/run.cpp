/*
 * Drives the viewer as a state machine: each step's function returns the next step, until one of
 * the two end steps gives the exit status.
 */
#include "viewer/run.h"

#include <memory>

#include "export/batch_export.h"
#include "viewer/key_loop.h"
#include "viewer/startup.h"
#include "viewer/view_area.h"
#include "viewer/viewer_state.h"

namespace qzgfx {

int runViewer(Platform& platform) {
  const auto viewer = std::make_unique<Viewer>(platform);
  Step step = StartUp(*viewer);
  for (;;) {
    // With no default case, a Step that has no case here would leave step unchanged and spin this
    // loop for ever.
    switch (step) {
      case Step::OpenArchive:
        step = OpenArchive(*viewer);
        break;
      case Step::LoadShape:
        step = LoadShape(*viewer);
        break;
      case Step::DrawFrame:
        step = DrawFrame(*viewer);
        break;
      case Step::AwaitKey:
        step = AwaitKey(*viewer);
        break;
      case Step::BatchStep:
        step = BatchStep(*viewer);
        break;
      case Step::EndSuccess:
        return 0;
      case Step::EndFailure:
        return 1;
    }
  }
}

}  // namespace qzgfx
