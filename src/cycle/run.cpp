/*
 * Runs the viewer as a state machine: each step works on the one shared Viewer and returns the
 * step to take next, until an end step becomes the exit code, 0 or 1.
 */
#include "cycle/run.h"

#include <memory>

#include "cycle/key_loop.h"
#include "cycle/startup.h"
#include "export/batch_export.h"
#include "viewer/view_area.h"

namespace qzgfx {

int runViewer(Platform& platform, const GameFiles& files) {
  const auto viewer = std::make_unique<Viewer>(platform, files);
  Step step = StartUp(*viewer);
  while (step != Step::EndSuccess && step != Step::EndFailure) step = runStep(*viewer, step);
  return step == Step::EndSuccess ? 0 : 1;
}

Step runStep(Viewer& viewer, Step step) {
  switch (step) {
    case Step::OpenArchive:
      return OpenArchive(viewer);
    case Step::LoadShape:
      return LoadShape(viewer);
    case Step::DrawFrame:
      return DrawFrame(viewer);
    case Step::AwaitKey:
      return AwaitKey(viewer);
    case Step::BatchStep:
      return BatchStep(viewer);
    // An end step does no work and comes back as it was.
    case Step::EndSuccess:
    case Step::EndFailure:
      break;
  }
  return step;
}

}  // namespace qzgfx
