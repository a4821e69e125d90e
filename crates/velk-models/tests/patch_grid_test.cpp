/*
 * Pins the reference configuration, the patch grid derived from it and the power routine beneath
 * the patch count, including the inputs on which they abort. Grid cases vary the reference record
 * through one helper. Abort cases run inside another helper, which turns the abort into a message
 * and a captured report, so a test can check both the wording and the source position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "crates/velk-models/include/velk_models/siglip_vision_config.h"
#include "runner/faults/abort.h"
#include "runner/faults/capture.h"

namespace velk_models {
  namespace {

    // Only the two fields that the grid arithmetic reads are replaced; the rest stay at their
    // reference values.
    SiglipVisionConfig with_grid(std::uint64_t image_size, std::uint64_t patch_size) {
      SiglipVisionConfig config = reference_config();
      config.image_size = image_size;
      config.patch_size = patch_size;
      return config;
    }

    // Runs `body` as a check would, with its output captured; returns the abort message, if any,
    // and the captured fault report.
    template <class Body>
    std::pair<std::optional<std::string>, std::string> run_captured(Body&& body) {
      auto buffer = std::make_shared<velk::CaptureBuffer>();
      // The capture gets a raw pointer, so the buffer must outlive it; it is detached below before
      // the report is taken.
      velk::set_thread_capture(buffer.get());
      std::optional<std::string> message;
      try {
        body();
      } catch (const velk::Abort& abort) {
        message = abort.message();
      }
      velk::set_thread_capture(nullptr);
      return {message, buffer->take()};
    }

    TEST(SiglipVisionConfig, ReferenceValues) {
      const SiglipVisionConfig config = reference_config();
      EXPECT_EQ(config.hidden_size, 1152u);
      EXPECT_EQ(config.image_size, 384u);
      EXPECT_EQ(config.intermediate_size, 4304u);
      // Compares bits, so even a neighbouring float would fail.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(config.layer_norm_eps), 0x358637BDu);
      EXPECT_EQ(config.num_attention_heads, 16u);
      EXPECT_EQ(config.num_channels, 3u);
      EXPECT_EQ(config.num_hidden_layers, 27u);
      EXPECT_EQ(config.patch_size, 14u);
    }

    TEST(PatchGrid, TruncatesLikeAValidConvolution) {
      struct Case {
        std::uint64_t image, patch, per_side, count;
      };
      const Case cases[] = {
          {384, 14, 27, 729}, {390, 14, 27, 729}, {14, 14, 1, 1}, {13, 14, 0, 0}, {0, 14, 0, 0},
      };
      for (const Case& c : cases) {
        const SiglipVisionConfig config = with_grid(c.image, c.patch);
        EXPECT_EQ(patches_per_side(config), c.per_side) << c.image << "/" << c.patch;
        EXPECT_EQ(patch_count(config), c.count) << c.image << "/" << c.patch;
        // Below one patch the subtraction would wrap around, so 13/14 and 0/14 skip the
        // convolution formula. For 390/14 it gives 376 / 14 + 1 = 26 + 1 = 27.
        if (c.image >= c.patch) {
          EXPECT_EQ(patches_per_side(config), (c.image - c.patch) / c.patch + 1);
        }
      }
    }

    TEST(PatchGrid, ZeroPatchSizeAbortsAtTheCaller) {
      const auto [message, report] =
          run_captured([] { patches_per_side(with_grid(384, 0)); });  // this line is reported
      // Must stay directly below the line with the call, since the expected position is computed
      // relative to this one.
      const int line = __LINE__ - 1;
      EXPECT_EQ(message, "attempt to divide by zero");
      EXPECT_NE(report.find("crates/velk-models/tests/patch_grid_test.cpp:" + std::to_string(line)),
                std::string::npos)
          << report;
    }

    TEST(PowerRoutine, ExactPowersAndEdgeCases) {
      struct Case {
        std::uint64_t base;
        std::uint32_t exponent;
        std::uint64_t power;
      };
      // 2^63 uses all six exponent bits and ends with base 2^32; one needless further squaring
      // would overflow and abort a power that fits.
      const Case cases[] = {
          {0, 0, 1},
          {7, 0, 1},
          {0, 2, 0},
          {1, 4000000000u, 1},
          {27, 2, 729},
          {3, 5, 243},
          {2, 63, std::uint64_t{1} << 63},
          {(std::uint64_t{1} << 32) - 1, 2, 0xFFFFFFFE00000001ULL},
          {0xFFFFFFFFFFFFFFFFULL, 1, 0xFFFFFFFFFFFFFFFFULL},
      };
      for (const Case& c : cases) EXPECT_EQ(checked_pow(c.base, c.exponent), c.power) << c.base;
    }

    TEST(PowerRoutine, AbortsExactlyWhenThePowerOverflowsAndReportsItsOwnPosition) {
      // The first two overflow while squaring the base, to 2^64. 3^41 overflows in the accumulator
      // instead: 3^9 times 3^32, each of which fits.
      for (const auto& [base, exponent] :
           {std::pair<std::uint64_t, std::uint32_t>{std::uint64_t{1} << 32, 2}, {2, 64}, {3, 41}}) {
        const auto [message, report] =
            run_captured([b = base, e = exponent] { checked_pow(b, e); });
        EXPECT_EQ(message, "attempt to multiply with overflow") << base << "^" << exponent;
        EXPECT_NE(report.find("panicked at crates/velk-models/src/lib.cpp:"), std::string::npos)
            << report;
      }
      // 3^40 fits; 3^41 does not.
      EXPECT_EQ(run_captured([] { checked_pow(3, 40); }).first, std::nullopt);
    }

  }  // namespace
}  // namespace velk_models
