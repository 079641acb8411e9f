/*
 * Validates a taxpayer number in three steps: it checks the length, then that every character is a
 * digit, then the weighted check digits (one check digit for 10 digits, two for 12).
 */
#include "uCheckINN.h"

#include <array>

namespace {

// (Σ digit × weight) mod 11 mod 10 over the first n digits, n being the number of weights.
template <size_t N> int CheckDigit(const QString& inn, const std::array<int, N>& weights) {
    // This needs the first N characters to be digits. CheckINN checks that before any call, so
    // each term is a digit from 0 to 9 times its weight.
    unsigned sum = 0;
    for (size_t i = 0; i < N; ++i)
        sum += unsigned(inn.at(qsizetype(i)).unicode() - u'0') * unsigned(weights[i]);
    return int(sum % 11 % 10);
}

int DigitAt(const QString& inn, qsizetype i) {
    return inn.at(i).unicode() - u'0';
}

} // namespace

bool CheckINN(const QString& inn) {
    if (inn.size() != 10 && inn.size() != 12)
        return false;
    for (const QChar c : inn)
        if (c < u'0' || c > u'9')
            return false;
    if (inn.size() == 10) {
        // Example: for the digits 123456789 the sum is 279, and 279 mod 11 is 4, so only
        // 1234567894 passes.
        static constexpr std::array<int, 9> w10{2, 4, 10, 3, 5, 9, 4, 6, 8};
        return CheckDigit(inn, w10) == DigitAt(inn, 9);
    }
    static constexpr std::array<int, 10> w11{7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    // The second check includes the first check digit at index 10 in its sum.
    static constexpr std::array<int, 11> w12{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    return CheckDigit(inn, w11) == DigitAt(inn, 10) && CheckDigit(inn, w12) == DigitAt(inn, 11);
}
