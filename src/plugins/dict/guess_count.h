// Counting helpers the estimator's matchers share, as powers of ten: how many ways there are to
// pick the changed places of a part (capitals, substitutions, shifted keys) and to arrange turns.
#pragma once

namespace kvl::dict {

// log10 of C(n, k); minus infinity when k is outside 0..n.
double Log10Choose(int n, int k);

// log10 of the sum of C(n, i) for i = 1..limit: the ways to pick which of n places are the
// changed ones, up to limit changes.
double Log10ChangePlaces(int n, int limit);

}  // namespace kvl::dict
