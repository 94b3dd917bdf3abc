/*
 * Checks which GTK renderer the client asks for from the user's GSK_RENDERER and the strings of
 * the GL driver. Software rasterizers and a missing GL context lead to "cairo"; a real GPU, or any
 * choice by the user, leaves the matter alone. The driver strings are handed over as a function,
 * so that the costly look at GL can be skipped, and the last test pins that.
 */
#include "app/rules/Renderer.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

struct RendererCase {
  const char* what;
  const char* gskRenderer;
  // Empty when no GL context could be had, which counts like a software driver.
  std::optional<shell::GlStrings> gl;
  // Empty means that the rule names no renderer, as opposed to naming one.
  std::optional<std::string> chosen;
};
// The renderer string has to decide, not the vendor: "Mesa" stands both for llvmpipe and for
// virgl, which draws on the host's GPU. "LLVM" alone proves nothing either, since the AMD and
// SVGA3D strings contain it. Zink shows that the software name may sit deep inside the string.
const RendererCase kRendererCases[] = {
    {"Mesa llvmpipe (a VM, Xvfb)", nullptr, shell::GlStrings{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)"}, "cairo"},
    {"Mesa softpipe", nullptr, shell::GlStrings{"Mesa", "softpipe"}, "cairo"},
    {"the old swrast driver", nullptr, shell::GlStrings{"Mesa Project", "Software Rasterizer"}, "cairo"},
    {"zink on lavapipe", nullptr, shell::GlStrings{"Mesa", "zink Vulkan 1.3(llvmpipe (LLVM 19.1.7, 256 bits) (MESA_LLVMPIPE))"}, "cairo"},
    {"SwiftShader", nullptr, shell::GlStrings{"Google Inc.", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device))"}, "cairo"},
    {"no GL context at all", nullptr, std::nullopt, "cairo"},
    {"Intel GPU", nullptr, shell::GlStrings{"Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, std::nullopt},
    {"AMD GPU", nullptr, shell::GlStrings{"AMD", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"}, std::nullopt},
    {"NVIDIA's driver", nullptr, shell::GlStrings{"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2"}, std::nullopt},
    {"virgl: the host's GPU", nullptr, shell::GlStrings{"Mesa", "virgl (NVIDIA GeForce GTX 1080)"}, std::nullopt},
    {"VMware's SVGA3D: the host's GPU", nullptr, shell::GlStrings{"VMware, Inc.", "SVGA3D; build: RELEASE;  LLVM;"}, std::nullopt},
    {"the user's GSK_RENDERER on llvmpipe", "gl", shell::GlStrings{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)"}, std::nullopt},
    {"the user's GSK_RENDERER on a GPU", "cairo", shell::GlStrings{"Intel", "Mesa Intel(R) Xe Graphics (TGL GT2)"}, std::nullopt},
    {"an empty GSK_RENDERER counts as none", "", shell::GlStrings{"Mesa", "llvmpipe (LLVM 19.1.7, 256 bits)"}, "cairo"},
};

class Renderer : public testing::TestWithParam<RendererCase> {};

TEST_P(Renderer, Chosen) {
  const RendererCase& c = GetParam();
  EXPECT_EQ(shell::rendererFor(c.gskRenderer, [&c] { return c.gl; }), c.chosen) << c.what;
}

// Test names are made from `what`, so a failing driver can be told from the name alone.
INSTANTIATE_TEST_SUITE_P(Shell, Renderer, testing::ValuesIn(kRendererCases),
                         caseNames<RendererCase>([](const RendererCase& c) { return c.what; }));

TEST(Renderer, TheUsersChoiceNeedsNoGlContext) {
  bool probed = false;
  // The probe returns no GL strings, which would give "cairo" if it were consulted. Both the empty
  // result and the untouched flag show that the user's value is looked at first.
  EXPECT_EQ(shell::rendererFor("ngl", [&probed] {
              probed = true;
              return std::optional<shell::GlStrings>();
            }),
            std::nullopt);
  EXPECT_FALSE(probed);
}

}  // namespace
