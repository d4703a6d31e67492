// Force-included by the web build (web/CMakeLists.txt). WebAssembly has no
// 256-bit vectors, so the rasteriser's and the scaler's AVX2 paths cannot
// run there: this
// header lets them compile to nothing. The one check that sends a drawing
// down such a path, HasAvx2 (kit/draw/blend.h), asks __builtin_cpu_supports,
// which reads false here, so every drawing takes its SSE2 path, the one
// the desktop's tests prove gives the same bytes. Each 256-bit operation
// below stops the program if it were ever reached.
#pragma once

#include <emmintrin.h>

#define __builtin_cpu_supports(feature) 0

struct __m256i {
    __m128i lo, hi;
};

template <class... A>
[[noreturn]] inline __m256i WideNeverRuns(const A&...) {
    __builtin_trap();
}
template <class... A>
[[noreturn]] inline __m128i WideNeverRunsHalf(const A&...) {
    __builtin_trap();
}
template <class... A>
[[noreturn]] inline int WideNeverRunsInt(const A&...) {
    __builtin_trap();
}
template <class... A>
[[noreturn]] inline void WideNeverRunsVoid(const A&...) {
    __builtin_trap();
}

#define _mm256_add_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_add_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_adds_epu8(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_and_si256(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_andnot_si256(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_blend_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_blendv_epi8(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_broadcastq_epi64(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_castsi256_si128(...) WideNeverRunsHalf(__VA_ARGS__)
#define _mm256_cmpeq_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_cmpgt_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_cvtepu8_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_cvtepu8_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_extract_epi32(...) WideNeverRunsInt(__VA_ARGS__)
#define _mm256_extracti128_si256(...) WideNeverRunsHalf(__VA_ARGS__)
#define _mm256_loadu_si256(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_madd_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_maskload_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_maskstore_epi32(...) WideNeverRunsVoid(__VA_ARGS__)
#define _mm256_min_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_mullo_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_mullo_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_or_si256(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_packus_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_permute4x64_epi64(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_permutevar8x32_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_set1_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_set1_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_set1_epi64x(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_setr_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_setr_epi8(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_setzero_si256(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_shuffle_epi8(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_shufflehi_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_shufflelo_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_slli_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_srai_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_srli_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_srli_epi32(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_store_si256(...) WideNeverRunsVoid(__VA_ARGS__)
#define _mm256_storeu_si256(...) WideNeverRunsVoid(__VA_ARGS__)
#define _mm256_sub_epi16(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_testz_si256(...) WideNeverRunsInt(__VA_ARGS__)
#define _mm256_unpackhi_epi64(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_unpackhi_epi8(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_unpacklo_epi64(...) WideNeverRuns(__VA_ARGS__)
#define _mm256_unpacklo_epi8(...) WideNeverRuns(__VA_ARGS__)
