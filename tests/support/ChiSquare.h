#pragma once
// Pearson's chi-square test for counts against expected probabilities: the statistic, its
// upper-tail probability and the critical value for a chosen false-alarm rate.
#include <cmath>
#include <vector>

namespace chisquare {

// Q(a, x), the regularised upper incomplete gamma function: the series for P below a + 1, the
// continued fraction (modified Lentz) above, both accurate to about 1e-15 relative.
inline double upperGamma(double a, double x)
{
    if (x <= 0)
        return 1.0;
    const double logPrefix = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1) {
        double term = 1.0 / a, sum = term;
        for (int n = 1; n < 10000 && std::fabs(term) > std::fabs(sum) * 1e-16; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return 1.0 - sum * std::exp(logPrefix);
    }
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int n = 1; n < 10000; ++n) {
        const double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        d = std::fabs(d) < tiny ? tiny : d;
        c = b + an / c;
        c = std::fabs(c) < tiny ? tiny : c;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-16)
            break;
    }
    return std::exp(logPrefix) * h;
}

// The chance that a chi-square variable with `df` degrees of freedom exceeds x.
inline double upperTail(int df, double x)
{
    return upperGamma(df / 2.0, x / 2.0);
}

// The x whose upper tail is `alpha`: a fair source exceeds it with that chance.
inline double criticalValue(int df, double alpha)
{
    double low = 0, high = df + 10.0;
    while (upperTail(df, high) > alpha)
        high *= 2;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (upperTail(df, mid) > alpha ? low : high) = mid;
    }
    return high;
}

// Sum over the cells of (observed - expected)^2 / expected, expected = total * probability.
inline double statistic(const std::vector<long>& observed, const std::vector<double>& probability)
{
    long total = 0;
    for (long count : observed)
        total += count;
    double sum = 0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        const double expected = total * probability[i];
        sum += (observed[i] - expected) * (observed[i] - expected) / expected;
    }
    return sum;
}

}  // namespace chisquare
