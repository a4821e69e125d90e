#pragma once

#include <cstdint>
#include <iosfwd>

#include "velk/detail/source_location.h"

namespace velk_models {

  // The configuration record of a vision encoder. A plain value: every field is given at
  // construction and nothing is checked or derived there (a patch_size of 0 is representable; the
  // grid arithmetic rejects it). Fields are declared in alphabetical order.
  struct SiglipVisionConfig {
    std::uint64_t hidden_size;
    std::uint64_t image_size;
    std::uint64_t intermediate_size;
    float layer_norm_eps;
    std::uint64_t num_attention_heads;
    std::uint64_t num_channels;
    std::uint64_t num_hidden_layers;
    std::uint64_t patch_size;

    friend bool operator==(const SiglipVisionConfig&, const SiglipVisionConfig&) = default;
  };

  // Unsigned division that aborts the calling check with "attempt to divide by zero", reported
  // at `location` (by default the call), instead of trapping.
  std::uint64_t checked_div(std::uint64_t dividend, std::uint64_t divisor,
                            velk::SourceLocation location = velk::SourceLocation::current());

  // base to the power exponent. Aborts the calling check with "attempt to multiply with
  // overflow", reported inside this routine, exactly when the true power exceeds 2^64 - 1.
  std::uint64_t checked_pow(std::uint64_t base, std::uint32_t exponent);

  // Renders every field, so that an assertion over whole configurations shows both in full.
  std::ostream& operator<<(std::ostream& out, const SiglipVisionConfig& config);

  // The configuration the model code is written against (384-pixel images, 14-pixel patches).
  SiglipVisionConfig reference_config();

  // Patches along one side of the square image: image_size / patch_size, truncated. A zero
  // patch_size aborts the calling check with "attempt to divide by zero", reported at `location`,
  // by default the caller's call.
  std::uint64_t patches_per_side(const SiglipVisionConfig& config,
                                 velk::SourceLocation location = velk::SourceLocation::current());

  // All patches of the image: patches_per_side squared by the overflow-checked power routine.
  std::uint64_t patch_count(const SiglipVisionConfig& config,
                            velk::SourceLocation location = velk::SourceLocation::current());

  namespace tests {
    // Builds the reference configuration and requires 27 patches per side, 729 in all.
    void patch_grid_uses_valid_convolution_extent();
  }  // namespace tests

}  // namespace velk_models
