#include "desktop/front_end.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>

#include "desktop/advert_overlay.h"
#include "platform/engine/application.h"
#include "desktop/display.h"
#include "desktop/game_icon.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/sniper_kit/input_state.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest real step one frame takes: after a stall (a dragged window, a breakpoint) the game
// goes on from where it was instead of jumping ahead.
constexpr float kMaxFrameSeconds = 0.1f;

}  // namespace

FrontEnd::FrontEnd()
    : scene_(std::make_unique<SceneRenderer>()), ui_(std::make_unique<UiRenderer>()) {}

FrontEnd::~FrontEnd() { Close(); }

bool FrontEnd::Fail(const FrontEndOptions& options, std::string why) {
    failure_ = std::move(why);
    failedOnADisplay_ = videoStarted_;
    if (options.mode == WindowMode::Offscreen) engine::Log::Error(failure_);
    Close();
    return false;
}

bool FrontEnd::Open(const FrontEndOptions& options) {
    if (window_) return true;
    failure_.clear();
    failedOnADisplay_ = false;
    const bool visible = options.mode != WindowMode::Offscreen;
    if (!visible) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        // Only the displays the environment names are tried, so that SDL cannot fall back to
        // drawing nowhere; SDL_VIDEODRIVER picks any driver instead.
        const std::string drivers = DriversForDisplays();
        if (drivers.empty()) return Fail(options, NoWindowLine(""));
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (visible) GuardDisplayConnection();
    // The name desktops show for the game's sound and in its window's group; the window's class
    // is the desktop entry's name, so its window joins the entry's launcher.
    SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
    setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
    // Fingers are handled as fingers; no mouse events made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string error = SDL_GetError();
        return Fail(options, visible ? NoWindowLine(error) : "desktop: no video (" + error + ")");
    }
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (visible && driver && DrawsNowhere(driver) && !VideoDriverAskedFor(driver))
        return Fail(options, NoWindowLine(std::string("SDL chose its ") + driver + " driver"));
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::Log::Debug(std::string("desktop: no gamepad support: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.mode == WindowMode::Windowed) flags |= SDL_WINDOW_RESIZABLE;
    if (options.mode == WindowMode::Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Deer Hunt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    // What went wrong on a display that answered: the line names it.
    const auto onDisplay = [&](const std::string& what) {
        return visible ? WindowFailedLine(what) : "desktop: " + what;
    };
    if (!window_)
        return Fail(options, onDisplay(std::string("no window (") + SDL_GetError() + ")"));
    if (visible) {
        SetWindowIcon(window_);
        WatchDisplay(window_);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return Fail(options,
                    onDisplay(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")"));
    SDL_GL_MakeCurrent(window_, context_);
    if (epoxy_gl_version() < 33)
        return Fail(options, onDisplay("OpenGL " + std::to_string(epoxy_gl_version()) +
                                       " is older than the 3.3 the game needs"));
    controls_.Attach(window_);
    if (options.mode != WindowMode::Offscreen && SDL_GL_SetSwapInterval(1) != 0)
        engine::Log::Debug("desktop: no vertical sync, frames are paced by the clock");
    UpdateSize();
    if (!ui_->Init() || !scene_->Init())
        return Fail(options, onDisplay("the game's shaders do not build (see the log)"));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    engine::Log::Info(std::string("desktop: drawing with ") + (renderer ? renderer : "?") +
                      " in a " + std::to_string(width_) + "x" + std::to_string(height_) +
                      (options.mode == WindowMode::Offscreen ? " offscreen view" : " window"));
    if (options.sound) audio_.Open();
    // A person at a window plays with the mouse and keyboard until fingers or a gamepad say
    // otherwise (an offscreen view has no one at it).
    if (options.mode != WindowMode::Offscreen)
        sniper::SetActiveInputDevice(sniper::InputDevice::MouseKeyboard);
    return true;
}

void FrontEnd::Close() {
    audio_.Close();
    if (DisplayLost()) {
        // The connection is gone: whatever would free the context, the window or the video
        // subsystem talks to a server that is no longer there, so they are left to the end of
        // the process.
        static_cast<void>(scene_.release());
        static_cast<void>(ui_.release());
        context_ = nullptr;
        window_ = nullptr;
        videoStarted_ = false;
        return;
    }
    if (context_) {
        // The GL objects go while their context is still current.
        SDL_GL_MakeCurrent(window_, context_);
        scene_ = std::make_unique<SceneRenderer>();
        ui_ = std::make_unique<UiRenderer>();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        controls_.Attach(nullptr);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        videoStarted_ = false;
    }
    // With nothing of SDL in use any more, SDL lets go of what it keeps for the whole process
    // (its D-Bus connection, made even by a video start that failed).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void FrontEnd::UpdateSize() {
    if (!window_) return;
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
    // Mouse events come in window points, which a high-density screen scales to pixels.
    int pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    ScreenFit fit = ScreenFit::For(pointsW > 0 ? pointsW : width_, pointsH > 0 ? pointsH : height_);
    input_.SetFit(fit);
}

void FrontEnd::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_RESIZED))
        UpdateSize();
    if (controls_.Handle(event)) return;
    input_.Handle(event);
}

bool FrontEnd::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    return !input_.quitRequested();
}

void FrontEnd::BeginFrame(float realDt) {
    controls_.BeginFrame();
    input_.BeginFrame(realDt);
}

void FrontEnd::AfterStep() {
    audio_.Update();
    effects_.Update();
}

DrawTimes FrontEnd::Draw() {
    DrawTimes times;
    if (!window_) return times;
    const auto start = Clock::now();
    SDL_GL_MakeCurrent(window_, context_);  // another view may have been drawn meanwhile
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    scene_->SetTransients(effects_.Transients());
    scene_->Draw(width_, height_);
    times.sceneMs = MsSince(start);

    if (measuring_) uiMeter_.Begin();
    const auto uiStart = Clock::now();
    const ScreenFit fit = ScreenFit::For(width_, height_);
    hud_.DrawUnderUi(*ui_, fit, effects_);
    ui_->Draw(fit, input_.pointer());
    hud_.DrawOverUi(*ui_, fit, effects_);
    AdvertOverlay::Draw(*ui_, fit);
    if (input_.statsShown()) {
        QuadBatch& q = ui_->quads();
        q.Begin(width_, height_);
        const engine::Rect box{8, 8, static_cast<float>(width_) - 16, 30 * fit.scale + 8};
        q.Fill(box, {0, 0, 0, 0.6f}, 6);
        ui_->DrawText(stats_.Line(), box, static_cast<int>(18 * fit.scale), {1, 1, 0.6f, 1}, false);
        q.Flush();
    }
    ui_->texts().EndFrame();
    times.uiMs = MsSince(uiStart);
    if (measuring_) uiMeter_.End(times.ui);
    return times;
}

void FrontEnd::MeasurePasses(bool on) {
    measuring_ = on;
    scene_->MeasurePasses(on);
}

void FrontEnd::Present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

Picture FrontEnd::ReadPixels() const {
    Picture picture;
    if (!window_) return picture;
    picture.width = width_;
    picture.height = height_;
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(stride * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.rgba.resize(bottomUp.size());
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* from =
            bottomUp.data() + stride * static_cast<std::size_t>(height_ - 1 - y);
        std::copy(from, from + stride,
                  picture.rgba.begin() +
                      static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y)));
    }
    // The window shows every pixel opaque, whatever alpha the drawing left.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

int FrontEnd::Run(const std::function<bool()>& stopRequested) {
    using engine::SceneManager;
    bool haveFirst = false;
    for (const auto& entry : SceneManager::BuildList()) haveFirst |= entry.buildIndex == 0;
    if (!haveFirst) {
        engine::Log::Error("desktop: no scene at build index 0, nothing to show");
        return 1;
    }
    // A person is at the window: adverts wait for their close button.
    AdvertOverlay::LetThePlayerClose();
    SceneManager::LoadScene(0);
    engine::Engine::ApplySceneLoadNow();

    std::int64_t frames = 0;
    for (;;) {
        if (stopRequested && stopRequested()) {
            engine::Log::Info("desktop: stopped after " + std::to_string(frames) + " frames");
            return 0;
        }
        if (PlayFrame() < 0) {
            if (DisplayLost()) break;
            engine::Log::Info("desktop: window closed after " + std::to_string(frames) + " frames");
            return 0;
        }
        if (DisplayLost()) break;
        // The menu's QUIT ends the game the same way.
        if (engine::Application::quitRequested()) {
            engine::Log::Info("desktop: the player quit after " + std::to_string(frames) +
                              " frames");
            return 0;
        }
        ++frames;
        if (!SceneManager::GetActiveScene().IsValid() && !SceneManager::LoadPending()) {
            engine::Log::Info("desktop: no scene left after " + std::to_string(frames) + " frames");
            return 0;
        }
    }
    // The display went away: the game ends as if its window had been closed.
    engine::Log::Warn(DisplayLossLine());
    return 0;
}

double FrontEnd::PlayFrame() {
    if (!PumpEvents() || DisplayLost()) return -1;
    const auto now = Clock::now();
    const double frameMs =
        framed_ ? std::chrono::duration<double, std::milli>(now - lastFrame_).count() : 1000.0 / 60;
    lastFrame_ = now;
    framed_ = true;
    const float dt = std::min(static_cast<float>(frameMs / 1000.0), kMaxFrameSeconds);
    BeginFrame(dt);
    engine::Engine::Step(dt);
    AfterStep();
    const DrawTimes times = Draw();
    const SceneRenderer::Stats drawn = scene_->lastStats();
    stats_.Add(frameMs, times.sceneMs, times.uiMs, drawn.objects,
               drawn.drawCalls + ui_->lastDrawCalls());
    Present();
    // Without vertical sync, a frame takes at least a few milliseconds.
    if (MsSince(now) < 4) SDL_Delay(2);
    return dt;
}

std::string NoDisplayReason() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) return "";
    return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

void ShowErrorBox(const std::string& title, const std::string& message) {
    engine::Log::Error(title + ": " + message);
    if (!NoDisplayReason().empty()) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) !=
        0)
        engine::Log::Error(std::string("desktop: the message box cannot be shown: ") +
                           SDL_GetError());
}

}  // namespace desktop
