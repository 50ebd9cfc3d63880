#pragma once
// An offscreen OpenGL view for scene drawing tests: a hidden SDL window under the offscreen video
// driver gives the context, a framebuffer of its own gives a fixed size. Each test gets a fresh
// game (clean engine, empty store, the game's build list), draws with the scene renderer and
// reads the pixels back, top row first.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/scene_renderer.h"
#include "platform/engine/camera.h"
#include "scenes/scene_fixture.h"

namespace desktop_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int brightness() const { return (r + g + b) / 3; }
};

// One OpenGL context for the whole test program. It is never torn down: the driver keeps
// buffers it frees only when its library unloads, which leak checkers would report as ours.
class GlContext {
public:
    static GlContext& Get() {
        static GlContext* context = new GlContext;
        return *context;
    }
    bool ok() const { return context_ != nullptr; }
    const std::string& why() const { return why_; }

private:
    GlContext() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why_ = std::string("SDL video: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ =
            SDL_CreateWindow("scene test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            why_ = std::string("no OpenGL window: ") + SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) why_ = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string why_;
};

class SceneViewTest : public scenes_test::SceneTest {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override {
        if (!GlContext::Get().ok()) GTEST_SKIP() << GlContext::Get().why();
        SceneTest::SetUp();
        MakeTarget();
        ASSERT_TRUE(renderer.Init());
    }
    void TearDown() override {
        if (!GlContext::Get().ok()) return;
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(2, buffers_);
    }

    // Draws the scene as it stands and reads it back into `pixels`.
    void Render() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        renderer.Draw(kWidth, kHeight);
        std::vector<unsigned char> raw(static_cast<std::size_t>(kWidth * kHeight * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        pixels.assign(static_cast<std::size_t>(kWidth * kHeight), {});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p =
                    &raw[static_cast<std::size_t>(((kHeight - 1 - y) * kWidth + x) * 4)];
                pixels[static_cast<std::size_t>(y * kWidth + x)] = {p[0], p[1], p[2]};
            }
        if (const char* dir = std::getenv("DEERHUNT_SCENE_SHOTS")) WritePpm(dir);
    }
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
    // Pixels of the last drawn view that nothing covered: their depth is still the far plane.
    int UncoveredPixels() {
        std::vector<float> depth(static_cast<std::size_t>(kWidth * kHeight));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        int n = 0;
        for (float d : depth) n += d >= 1.0f ? 1 : 0;
        return n;
    }

    // Points the main camera from `eye` at `target`.
    static void Aim(engine::Vec3 eye, engine::Vec3 target) {
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        cam->transform().SetPosition(eye);
        cam->transform().LookAt(target);
    }

    desktop::SceneRenderer renderer;
    std::vector<Rgb> pixels;

private:
    void MakeTarget() {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  buffers_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GL_FRAMEBUFFER_COMPLETE);
    }
    // With DEERHUNT_SCENE_SHOTS set, every drawn view is also kept as a PPM picture there, named
    // after the test, to look at when a test fails.
    void WritePpm(const std::string& dir) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "." +
                           std::to_string(shot_++) + ".ppm";
        for (char& c : name)
            if (c == '/') c = '_';
        if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
            for (const Rgb& p : pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(p.r),
                                              static_cast<unsigned char>(p.g),
                                              static_cast<unsigned char>(p.b)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
    }

    GLuint fbo_ = 0;
    GLuint buffers_[2] = {};
    int shot_ = 0;
};

}  // namespace desktop_test
