/*
 * Judges typed whole numbers against an inclusive range. JudgeWholeNumber refuses empty or
 * non-digit text first, then parses with saturation and compares against the bounds, storing the
 * number only on acceptance. CheckIntervalEntry applies it to the interval's seconds bounds and
 * pairs each refusal verdict with its message text. Nothing is stored between calls.
 */
#include "interval/interval_check.h"

#include "shared/texts.h"

bool IsAllDigits(const char* text) {
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

// Base 10 whatever the leading zeros; saturates instead of overflowing, so a long run of
// digits can never wrap round to a small or negative value.
static int ParseSaturatedDecimal(const char* digits) {
    const int kLargest = 2147483647;
    int value = 0;
    for (; *digits != '\0'; ++digits) {
        const int digit = *digits - '0';
        // Checked before multiplying, so value * 10 + digit never passes kLargest: with value
        // 214748364 and digit 8, (2147483647 - 8) / 10 is 214748363, so it saturates; with digit 7
        // it fits exactly.
        if (value > (kLargest - digit) / 10) {
            return kLargest;
        }
        value = value * 10 + digit;
    }
    return value;
}

static IntervalCheckResult Refuse(IntervalVerdict verdict, const char* message) {
    IntervalCheckResult result = {verdict, 0, message};
    return result;
}

IntervalVerdict JudgeWholeNumber(const char* text, int least, int most, int* value) {
    *value = 0;
    if (!IsAllDigits(text)) {
        return kIntervalNotDigits;
    }
    // A saturated run of digits comes back as kLargest, which any range below it refuses as too
    // large.
    const int number = ParseSaturatedDecimal(text);
    if (number < least) {
        return kIntervalTooSmall;
    }
    if (number > most) {
        return kIntervalTooLarge;
    }
    *value = number;
    return kIntervalAccepted;
}

IntervalCheckResult CheckIntervalEntry(const char* text) {
    int value;
    switch (JudgeWholeNumber(text, kMinIntervalSeconds, kMaxIntervalSeconds, &value)) {
        case kIntervalNotDigits: return Refuse(kIntervalNotDigits, kTextNotDigits);
        case kIntervalTooSmall: return Refuse(kIntervalTooSmall, kTextTooSmall);
        case kIntervalTooLarge: return Refuse(kIntervalTooLarge, kTextTooLarge);
        case kIntervalAccepted: break;
    }
    // A NULL message marks acceptance.
    IntervalCheckResult accepted = {kIntervalAccepted, value, 0};
    return accepted;
}
