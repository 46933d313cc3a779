/*
 * Validates Russian and Kazakh taxpayer numbers by recomputing their check digits from weighted
 * digit sums modulo 11.
 */
#include "inncheck.h"

#include <cstring>

namespace {

int digit(char c)
{
    // Meaningful only for '0' to '9'; any other character gives a value outside 0 to 9.
    return int(c) - '0';
}

// Weighted digit sum mod 11, with 10 folded to 0 as the Russian rule wants.
int innControl(const char* number, const int* weights, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += digit(number[i]) * weights[i];
    const int c = sum % 11;
    // For example, a weighted sum of 230 leaves 10 and yields 0.
    return c == 10 ? 0 : c;
}

bool allDigits(const char* number, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (number[i] < '0' || number[i] > '9')
            return false;
    return true;
}

} // namespace

bool checkInnRu(const char* number, bool allowEmpty)
{
    const size_t n = number ? std::strlen(number) : 0;
    // A letter would otherwise count as a "digit" of its code minus 48 and could pass.
    if ((n == 10 || n == 12) && !allDigits(number, n))
        return false;
    if (n == 10) {
        static const int w[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
        return digit(number[9]) == innControl(number, w, 9);
    }
    if (n == 12) {
        static const int w1[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
        static const int w2[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
        // The 11th digit is checked against the first ten, and the 12th against the first eleven,
        // so w2 takes in the 11th digit too.
        return digit(number[10]) == innControl(number, w1, 10) && digit(number[11]) == innControl(number, w2, 11);
    }
    // Any other length fails unless empty input is allowed, and a null pointer counts as empty.
    return allowEmpty && n == 0;
}

bool checkInnKz(const char* number, bool allowEmpty)
{
    const size_t n = number ? std::strlen(number) : 0;
    if (n != 12)
        return allowEmpty && n == 0;
    for (int i = 0; i < 11; ++i) {
        if (number[i] < '0' || number[i] > '9')
            return false;
    }
    int sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += digit(number[i]) * (i + 1);
    int c = sum % 11;
    // A first result of 10 is retried with weights 3 to 11, then 1 and 2; a second 10 rejects the
    // number.
    if (c == 10) {
        static const int w[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2};
        sum = 0;
        for (int i = 0; i < 11; ++i)
            sum += digit(number[i]) * w[i];
        c = sum % 11;
        if (c == 10)
            return false;
    }
    return digit(number[11]) == c;
}
