// The application's frame services: registrations that unregister when they go, replacement, and tokens that
// outlive the services they came from.
#include "engine/core/base/frame/frame_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Checks how long a service stays reachable through the registry that handed out its registration.
// The services here do nothing; they matter only for their addresses, which the tests compare with
// what the getters return, null meaning that the kind has no service. The first two tests reset,
// move and replace registrations and read the getters in between. The last destroys the registry
// first and passes by running to its end.
class Graphics : public GraphicsService {
 public:
  bool InitGraphics(WindowHandler&) override { return true; }
  void OnDeviceLost() override {}
  bool ResetDevice(int, int, bool) override { return true; }
  bool RenderFrame() override { return false; }
  void Shutdown() override {}
};
class Sound : public AudioService {
 public:
  void Pause() override {}
  void Resume() override {}
};
class Flow : public GameFlowService {
 public:
  void Update() override {}
  void OnFocusGained() override {}
  void OnFocusLost() override {}
  void SetActivationTime(float) override {}
  bool ShowQuitQuestion(std::function<void()>) override { return false; }
  void Shutdown() override {}
  bool ShowPopup(const std::string&) override { return false; }
  bool HidePopup(const std::string&) override { return false; }
  bool ShowPrompt(const std::string&, const std::string&, const std::string&) override { return false; }
  bool GoState(const std::string&) override { return false; }
};
class Console : public ConsoleService {
 public:
  void Run(const std::string&) override {}
};

TEST(FrameServices, EachServiceStaysExactlyAsLongAsItsRegistration) {
  FrameServices services;
  Graphics graphics;
  Sound sound;
  Flow flow;
  Console console;
  EXPECT_EQ(services.Graphics(), nullptr);
  {
    // These four live in the inner block while the registry and the services outlive it, so the
    // checks after the block see what the destructors did.
    ServiceRegistration g = services.RegisterGraphics(graphics);
    ServiceRegistration a = services.RegisterAudio(sound);
    ServiceRegistration f = services.RegisterGameFlow(flow);
    ServiceRegistration c = services.RegisterConsole(console);
    EXPECT_EQ(services.Graphics(), &graphics);
    EXPECT_EQ(services.Audio(), &sound);
    EXPECT_EQ(services.GameFlow(), &flow);
    EXPECT_EQ(services.Console(), &console);

    a.Reset();  // one kind goes; the others stay
    EXPECT_EQ(services.Audio(), nullptr);
    EXPECT_EQ(services.Graphics(), &graphics);
    a.Reset();

    // Moved registrations carry the duty to unregister; the one moved over lets its own service go.
    ServiceRegistration kept = std::move(g);
    // The move left g empty, so this reset must not take down the service that kept now answers
    // for.
    g.Reset();
    EXPECT_EQ(services.Graphics(), &graphics);
    kept = std::move(f);
    EXPECT_EQ(services.Graphics(), nullptr);
    EXPECT_EQ(services.GameFlow(), &flow);
  }
  // The flow went with kept, as f was emptied by the move; the console went with c, which nobody
  // reset by hand.
  EXPECT_EQ(services.GameFlow(), nullptr);
  EXPECT_EQ(services.Console(), nullptr);
}

TEST(FrameServices, ALaterRegistrationReplacesAndTheEarlierOneCannotClearIt) {
  FrameServices services;
  Sound first, second;
  ServiceRegistration early = services.RegisterAudio(first);
  ServiceRegistration late = services.RegisterAudio(second);
  EXPECT_EQ(services.Audio(), &second);
  early.Reset();
  EXPECT_EQ(services.Audio(), &second) << "the replaced registration must not clear its successor";
  late.Reset();
  EXPECT_EQ(services.Audio(), nullptr);

  // The same service registered twice: the newest registration decides.
  ServiceRegistration one = services.RegisterAudio(first);
  ServiceRegistration two = services.RegisterAudio(first);
  // Both registrations name the same address, so a reset that compared only service pointers would
  // clear the slot here and fail the next check.
  one.Reset();
  EXPECT_EQ(services.Audio(), &first);
  two.Reset();
  EXPECT_EQ(services.Audio(), nullptr);
}

TEST(FrameServices, ARegistrationMayOutliveItsServices) {
  Graphics graphics;
  std::vector<ServiceRegistration> left;
  {
    auto services = std::make_unique<FrameServices>();
    left.push_back(services->RegisterGraphics(graphics));
    // An empty registration has no registry behind it, and its destructor, run by the clear below,
    // has to cope with that.
    left.emplace_back();  // never registered
  }
  left[0].Reset();  // its services are gone: nothing to touch
  left.clear();
  SUCCEED();
}

}  // namespace
