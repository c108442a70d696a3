#pragma once

// The movement, camera and pitch rules are written as a 32-bit multiply
// rounded on its own, then an add. A fused multiply-add would skip that
// rounding and shift results in the last bit, so the product is stored
// through a volatile before anything is added to it; the build also passes
// -ffp-contract=off, but this keeps the rule whatever the compiler flags.
inline float rounded_product(float a, float b)
{
    volatile float product = a * b;
    return product;
}
