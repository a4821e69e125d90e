// velk_models describes vision-encoder models. This file is the library's main source: the
// reference vision encoder configuration, the arithmetic of its patch grid as the encoder's first
// layer sees it, and the self-test check that pins that arithmetic, with the registry through
// which the self-test executable runs it.
//
// The model code proper (weights, attention, the feed-forward layers) lives elsewhere and builds
// on the numbers fixed here: every tensor shape of the encoder follows from the configuration
// record, and the sequence length of the encoder follows from the patch grid. A mistake in the
// grid therefore shows up far away, as a shape mismatch deep inside a matrix product, or worse,
// as no error at all and a model that silently reads the wrong pixels. The check below keeps the
// grid honest at the one place where it is computed.
//
// Reading guide:
//   1. How a square image becomes a grid of patches, and why the division truncates.
//      With it, the division and the power routine that abort a check instead of trapping
//      or wrapping around.
//   2. The reference configuration and the meaning of each of its fields.
//   3. The registry of the self-test executable.
//   4. The check tests::patch_grid_uses_valid_convolution_extent.
//
// The runner that executes the check (selection, threads, output capture, reports) is a library
// of its own under runner/; it knows nothing of vision encoders. This library only registers its
// check with it, through velk::check, and uses the runner's support for checks: assertions that
// abort the check with a readable message, and arithmetic that aborts instead of trapping or
// wrapping around.

#include <bit>
#include <cstdint>
#include <ostream>
#include <vector>

#include "crates/velk-models/include/velk_models/registry.h"
#include "crates/velk-models/include/velk_models/siglip_vision_config.h"
#include "velk/assertions.h"
#include "velk/check_registry.h"

namespace velk_models {

  // 1. How a square image becomes a grid of patches
  //
  // The encoder's first layer is a convolution whose kernel and stride both equal patch_size and
  // which adds no padding: a valid convolution. It cuts the image into square patches that touch
  // but never overlap, starting at the top-left corner, and turns each patch into one token of
  // the sequence that the transformer layers read.
  //
  // Along one side, a valid convolution with kernel k and stride s over n pixels has
  //
  //     (n - k) / s + 1
  //
  // output positions, the division truncating toward zero. With k = s = patch_size this is
  //
  //     (image_size - patch_size) / patch_size + 1  ==  image_size / patch_size
  //
  // for image_size >= patch_size > 0. The library always computes the right-hand form: it needs
  // one division instead of a subtraction and a division, and it is also correct when the image
  // is smaller than one patch, where the left-hand form would subtract below zero in unsigned
  // arithmetic and wrap around to an enormous count. The right-hand form simply gives 0.
  //
  // Truncation is the point, not an accident. Pixels beyond patches_per_side * patch_size belong
  // to no patch; the convolution never reads them. For the reference configuration:
  //
  //     image side            384 pixels
  //     patch side             14 pixels
  //     patches per side      384 / 14 = 27            (27 * 14 = 378 pixels covered)
  //     uncovered             384 - 378 = 6 pixels     (the last 6 rows and the last 6 columns)
  //     patches in all        27 * 27 = 729
  //
  // Laid out along one side (each cell one patch, the last cell the uncovered strip):
  //
  //     0    14   28                                  364  378 384
  //     |----|----|---- ... 27 patches of 14 ... ----|----|---|
  //     | p0 | p1 |                                   |p26 |   |
  //
  // Rounding up instead would invent a 28th patch that reads 8 pixels past the image edge; a
  // model trained with 27 * 27 = 729 position embeddings would then index past its table.
  //
  // Faults rather than garbage:
  //   - patch_size 0 has no grid at all. The division aborts the running check with
  //     "attempt to divide by zero", reported where the division is written (the caller of
  //     patches_per_side), so the report points at the check, not at this library's plumbing.
  //   - The number of patches is patches_per_side squared. The power routine checks every
  //     product and aborts with "attempt to multiply with overflow" exactly when the true square
  //     exceeds 2^64 - 1, that is from 2^32 patches per side on; 2^32 - 1 still squares cleanly.
  //
  // Neither fault can happen for a configuration that describes a real image, but the record
  // enforces nothing at construction, so a configuration read from a file could hold anything.
  // Aborting the check with a message is the only behaviour that cannot be mistaken for a grid.

  // Arithmetic that aborts the running check instead of trapping or wrapping around
  //
  // Unsigned division by zero is undefined behaviour in C++ (on x86-64 it traps and kills the
  // whole process, every other check with it), and an unsigned product that does not fit wraps
  // around silently. Neither is acceptable inside a check: the first loses every result of the
  // run, the second turns a fault into a plausible-looking wrong number. These two routines turn
  // both into an abort of the calling check with a message, which the runner reports for that
  // check alone.

  std::uint64_t checked_div(std::uint64_t dividend, std::uint64_t divisor,
                            velk::SourceLocation location) {
    if (divisor == 0) velk::abort("attempt to divide by zero", location);
    return dividend / divisor;
  }

  // Square and multiply: walk the exponent's bits from the lowest, multiplying the accumulator by
  // the current base where a bit is set and squaring the base between bits. For 27^2:
  //
  //     exponent 2 (binary 10): bit 0 clear          base 27 squared -> 729, exponent 1
  //     exponent 1:             bit 0 set, acc 1 * 729 = 729, exponent is 1 -> return 729
  //
  // Every product is checked. The base is squared only when a higher bit remains, so every
  // squared base is used by a later multiplication, and an overflow of a square implies an
  // overflow of the true power: the routine aborts exactly when base^exponent exceeds 2^64 - 1,
  // never on an intermediate value alone. The fault is reported here, at the multiplication,
  // not at the caller: the caller did nothing wrong but ask for a number that does not exist.
  std::uint64_t checked_pow(std::uint64_t base, std::uint32_t exponent) {
    if (exponent == 0) return 1;  // also for base 0
    std::uint64_t accumulator = 1;
    const auto multiply = [](std::uint64_t a, std::uint64_t b) {
      std::uint64_t product = 0;
      if (__builtin_mul_overflow(a, b, &product)) velk::abort("attempt to multiply with overflow");
      return product;
    };
    while (true) {
      if ((exponent & 1) != 0) {
        accumulator = multiply(accumulator, base);
        if (exponent == 1) return accumulator;
      }
      exponent >>= 1;
      base = multiply(base, base);
    }
  }

  std::uint64_t patches_per_side(const SiglipVisionConfig& config, velk::SourceLocation location) {
    return checked_div(config.image_size, config.patch_size, location);
  }

  std::uint64_t patch_count(const SiglipVisionConfig& config, velk::SourceLocation location) {
    return checked_pow(patches_per_side(config, location), 2);
  }

  // Worked examples of the two operations, all of them pinned by the library's unit tests:
  //
  //     image_size  patch_size  patches_per_side  patch_count
  //        384          14             27              729       the reference grid
  //        390          14             27              729       12 pixels dropped per side
  //         14          14              1                1       one patch covers the image
  //         13          14              0                0       smaller than one patch
  //        384           0        aborts: attempt to divide by zero
  //     2^32 * 14       14           2^32          aborts: attempt to multiply with overflow

  // 2. The reference configuration
  //
  // The encoder configuration that the model code is written against. Only image_size and
  // patch_size take part in the grid arithmetic; the other six fields travel with the record for
  // the layers that are built from it, and are documented here because their values are part of
  // the contract with trained weights: change one and the weights no longer fit.
  SiglipVisionConfig reference_config() {
    return SiglipVisionConfig{
        // Width of the hidden states: every token the encoder emits has 1152 components.
        .hidden_size = 1152,
        // Side of the square input image in pixels; images are resized to it before encoding.
        .image_size = 384,
        // Inner width of each feed-forward block, the expansion between its two projections.
        .intermediate_size = 4304,
        // Epsilon of the layer normalisations, 1e-6 rounded to single precision
        // (bit pattern 0x358637BD, about 9.99999997e-7). Trained weights assume this value.
        .layer_norm_eps = 1e-6f,
        // Attention heads per encoder layer; 1152 / 16 = 72 components per head.
        .num_attention_heads = 16,
        // Channels of one input pixel: red, green and blue.
        .num_channels = 3,
        // Encoder layers. It happens to equal the patches per side; the two are unrelated, and
        // the check compares the grid with its own constant, never with this field.
        .num_hidden_layers = 27,
        // Side of one square patch in pixels, which is also the stride between patches.
        .patch_size = 14,
    };
  }

  // The reference epsilon is 1e-6 as the nearest single-precision float. Weights trained in
  // another framework were normalised with exactly these bits; a double 1e-6 narrowed somewhere
  // else would round the same way, and this assertion keeps it that way at compile time.
  static_assert(std::bit_cast<std::uint32_t>(1e-6f) == 0x358637BDu);

  std::ostream& operator<<(std::ostream& out, const SiglipVisionConfig& config) {
    return out << "SiglipVisionConfig { hidden_size: " << config.hidden_size
               << ", image_size: " << config.image_size
               << ", intermediate_size: " << config.intermediate_size
               << ", layer_norm_eps: " << config.layer_norm_eps
               << ", num_attention_heads: " << config.num_attention_heads
               << ", num_channels: " << config.num_channels
               << ", num_hidden_layers: " << config.num_hidden_layers
               << ", patch_size: " << config.patch_size << " }";
  }

  // How the sequence length follows from the configuration, for readers of the model code:
  //
  //     tokens per image     = patch_count(config)             = 729
  //     hidden state shape   = [tokens, hidden_size]           = [729, 1152]
  //     patch embedding      = [hidden_size, num_channels, patch_size, patch_size]
  //                          = [1152, 3, 14, 14]
  //     pixels per patch     = num_channels * patch_size^2     = 588
  //     head width           = hidden_size / num_attention_heads = 72
  //
  // Every one of these is derived on demand by the code that needs it; the record stores none of
  // them, so there is no cached value that could disagree with the fields.

  // 3. The registry of the self-test executable
  //
  // Exactly one entry: the check of section 4, registered with velk::check, which records the
  // check's full name (its path inside this library) and the body the runner calls on a thread
  // of its own. The recorded span is the position of the check function's name below: line 292,
  // columns 8 to 47 (48 is the position just past the name). velk::check would otherwise record
  // the position of the registration call itself, which is right for checks registered next to
  // their definition but not for this one.
  velk::CheckRegistry self_test_registry() {
    static const std::vector<velk::CheckEntry> entries = {
        velk::check("tests::patch_grid_uses_valid_convolution_extent",
                    tests::patch_grid_uses_valid_convolution_extent)
            .declared_at(292, 8, 292, 48),
    };
    return entries;
  }

  // 4. The check
  //
  // tests::patch_grid_uses_valid_convolution_extent builds the reference configuration and
  // requires 27 patches per side and 729 patches in all. The two expectations are constants of
  // the check, written out, not values read back from the record: a check that compared the grid
  // with num_hidden_layers would pass by coincidence and keep passing when either changed.
  //
  // The steps run in order and the first failure ends the check:
  //   1. patches per side, with its own division and zero-divisor fault, must equal 27;
  //   2. patches per side again, from the record, squared by the power routine, must equal 729.
  // When the first assertion fails, the second computation is never made.
  //
  // Both expectations are written as std::uint64_t so that each assertion compares values of one
  // type: the computed grid is an unsigned 64-bit size, and a signed literal would make the
  // comparison depend on integer conversions. The report shows both as plain decimal digits.
  //
  // The runner starts the check on a thread of its own, named with the check's full name, and
  // captures everything it prints. Nothing here depends on either; they only decide where the
  // report of a failure appears and which thread it names.
  //
  // A failing assertion aborts the check. Its report names the assertion's position in this file
  // and both operands in decimal, the computed value on the left and the expected one on the
  // right, for example:
  //
  //     assertion `left == right` failed
  //       left: 28
  //      right: 27
  //
  // The self-test executable captures that report with everything else the check prints and
  // shows it in the failures section of its run report; the exit status is then 101. A failing
  // run of the executable therefore reads, elapsed time and thread id aside:
  //
  //     running 1 test
  //     test tests::patch_grid_uses_valid_convolution_extent ... FAILED
  //
  //     failures:
  //
  //     ---- tests::patch_grid_uses_valid_convolution_extent stdout ----
  //
  //     thread 'tests::patch_grid_uses_valid_convolution_extent' (4242) panicked at ...
  //     assertion `left == right` failed
  //       left: 28
  //      right: 27
  //
  //     failures:
  //         tests::patch_grid_uses_valid_convolution_extent
  //
  //     test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; ...
  //
  // Running it alone, or seeing where it is defined:
  //
  //     velk-models-selftest patch_grid              by substring of its name
  //     velk-models-selftest --exact tests::patch_grid_uses_valid_convolution_extent
  //     velk-models-selftest --list                  its name and kind
  //     velk-models-selftest -Z unstable-options --format json --list
  //                                                  its source path, line and columns
  //     (the last one needs VELK_ALLOW_UNSTABLE in the environment)
  //
  // The check's position in this file is part of its descriptor (registry above): tools that list
  // the checks in machine-readable form use it to jump to the definition. A unit test reads this
  // file and verifies that the recorded line and columns enclose the function's name exactly, so
  // the descriptor cannot drift when the text above it changes.

}  // namespace velk_models

namespace velk_models::tests {

  void patch_grid_uses_valid_convolution_extent() {
    const SiglipVisionConfig config = reference_config();
    velk::assert_eq(patches_per_side(config), std::uint64_t{27});
    velk::assert_eq(patch_count(config), std::uint64_t{729});
  }

}  // namespace velk_models::tests
