// The cases of the translator test: small functions that reach the
// instruction forms clang's MSP430 code uses, and the places where their
// meaning differs from the 8086's.
//
// Every case means the same with 16-bit int (the DOS build) and 32-bit int
// (the host): a value that could leave its type's range is computed in an
// unsigned or a wider type and cast back, a difference or a complement is
// cast to its width before anything else looks at it, and no signed int ever
// overflows. The functions have external linkage and are never inlined, so
// each is really called with its own argument types.
#include "cases.h"

// The table already takes the address of each function, but that alone would not stop clang from
// copying a body into a caller in this file, such as make_pair into pair_by_value.
#define NOINLINE __attribute__((noinline))

namespace table_cases {

namespace {
// The six relations of a pair as bits: <, <=, >, >=, ==, !=.
template <typename T>
inline u16 relations(T a, T b) {
    // The shifts bind tighter than the ors, so each relation lands in its own bit. Three results
    // are possible: 23h for a < b, 1Ah for equal values and 2Ch for a > b. Another value means
    // that two comparisons of the same pair disagree.
    return static_cast<u16>((a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3 | (a == b) << 4 |
                            (a != b) << 5);
}

// The casts come before the shift because a u16 shifted by 16 at 16-bit int would be shifted by
// its whole width, which is undefined. pack(1234h, ABCDh) is ABCD1234h.
inline u32 pack(u16 low, u16 high) {
    return static_cast<u32>(low) | static_cast<u32>(high) << 16;
}

// b0 becomes the lowest byte: pack_bytes(1, 2, 3, 4) is 04030201h.
inline u32 pack_bytes(u8 b0, u8 b1, u8 b2, u8 b3) {
    return static_cast<u32>(b0) | static_cast<u32>(b1) << 8 | static_cast<u32>(b2) << 16 |
           static_cast<u32>(b3) << 24;
}
} // namespace

// ------------------------------------------------------------ 8 bits

NOINLINE u8 add_u8(u8 a, u8 b) {
    return static_cast<u8>(a + b);
}
NOINLINE u8 sub_u8(u8 a, u8 b) {
    return static_cast<u8>(a - b);
}
// The int sum cannot overflow; the cast wraps it, so 100 + 100 = 200 becomes -56.
NOINLINE s8 add_s8(s8 a, s8 b) {
    return static_cast<s8>(a + b);
}
NOINLINE s8 sub_s8(s8 a, s8 b) {
    return static_cast<s8>(a - b);
}
// 255 * 255 = 65025 is beyond a signed 16-bit int, hence the unsigned operand; the low byte, 01h,
// is returned.
NOINLINE u8 mul_u8(u8 a, u8 b) {
    return static_cast<u8>(static_cast<unsigned>(a) * b);
}
// -128 has no positive counterpart in 8 bits: its negation is 128 in int, and the cast turns that
// back into -128.
NOINLINE s8 neg_s8(s8 a) {
    return static_cast<s8>(-a);
}
NOINLINE u32 logic_u8(u8 a, u8 b) {
    return pack_bytes(static_cast<u8>(a & b), static_cast<u8>(a | b), static_cast<u8>(a ^ b),
                      static_cast<u8>(~a));
}
// Quotient in the low byte, remainder in the high one, the layout the 8086's byte DIV leaves in
// AX: 200 / 7 gives 041Ch. b must not be zero, which the table states as nonzero_b.
NOINLINE u16 div_u8(u8 a, u8 b) {
    return static_cast<u16>(static_cast<u16>(a % b) << 8 | a / b);
}
// -128 / -1 is 128 in int, defined at 16 bits as well.
NOINLINE u16 div_s8(s8 a, s8 b) {
    // The remainder takes the dividend's sign: -7 / 2 is -3 remainder -1, giving FFFDh. Without
    // the u8 casts a negative quotient's sign bits would overwrite the remainder's byte.
    return static_cast<u16>(static_cast<u16>(static_cast<u8>(a % b)) << 8 | static_cast<u8>(a / b));
}
NOINLINE u16 compare_u8(u8 a, u8 b) {
    return relations(a, b);
}
NOINLINE u16 compare_s8(s8 a, s8 b) {
    return relations(a, b);
}
NOINLINE u16 min_max_u8(u8 a, u8 b) {
    u8 low = a < b ? a : b;
    u8 high = a < b ? b : a;
    return static_cast<u16>(low | high << 8);
}
NOINLINE u16 min_max_s8(s8 a, s8 b) {
    s8 low = a < b ? a : b;
    s8 high = a > b ? a : b;
    // Both values pass through u8 first, since a negative low would otherwise set every bit of the
    // high byte. For -1 and 2 the result is 02FFh.
    return static_cast<u16>(static_cast<u8>(low) | static_cast<u16>(static_cast<u8>(high)) << 8);
}
// Constants at the edges of the unsigned range: 80h must count as 128 here, not as a negative
// number, and so gives 12h (bits 1 and 4).
NOINLINE u16 constants_u8(u8 a) {
    return static_cast<u16>((a < 10) | (a >= 0x80) << 1 | (a > 0xFE) << 2 | (a == 0) << 3 | (a != 0x7F) << 4 |
                            (a <= 1) << 5);
}
// The signed counterpart: -128 sets bits 0, 3, 4 and 5, giving 39h.
NOINLINE u16 constants_s8(s8 a) {
    return static_cast<u16>((a < 0) | (a >= 0) << 1 | (a > -2) << 2 | (a < 100) << 3 | (a == -128) << 4 |
                            (a <= 5) << 5);
}
// Bits shifted out on the left are cut by the casts. 81h gives the bytes 02h, 40h, 10h, 10h,
// packed as 10104002h.
NOINLINE u32 shifts_u8(u8 a) {
    return pack_bytes(static_cast<u8>(a << 1), static_cast<u8>(a >> 1), static_cast<u8>(a >> 3),
                      static_cast<u8>(a << 4));
}
// The right shifts copy the sign, so the shift by 7 leaves 0 or -1. The left shift works on the
// unsigned byte because shifting a negative value left is undefined before C++20. -8 gives
// E0FFFFFCh.
NOINLINE u32 shifts_s8(s8 a) {
    return pack_bytes(static_cast<u8>(a >> 1), static_cast<u8>(a >> 3), static_cast<u8>(a >> 7),
                      static_cast<u8>(static_cast<u8>(a) << 2));
}
// With the count at most 7 the left shift reaches 255 << 7 = 32640, which still fits a signed
// 16-bit int. 81h shifted by 3 gives 1008h: left result low, right result high.
NOINLINE u16 shift_var_u8(u8 a, u8 count) {
    return static_cast<u16>(static_cast<u8>(a << count) | static_cast<u16>(a >> count) << 8);
}
// The shift rounds down, not toward zero: -100 >> 3 is -13.
NOINLINE s8 shift_var_s8(s8 a, u8 count) {
    return static_cast<s8>(a >> count);
}
// The byte sign- and zero-extended.
NOINLINE u32 widen_u8(u8 a) {
    // The low half is the sign-extended byte and the high half the zero-extended one, so 80h gives
    // 0080FF80h.
    return pack(static_cast<u16>(static_cast<s16>(static_cast<s8>(a))), a);
}

// ------------------------------------------------------------ 16 bits

NOINLINE u16 add_u16(u16 a, u16 b) {
    return static_cast<u16>(a + b);
}
NOINLINE u16 sub_u16(u16 a, u16 b) {
    return static_cast<u16>(a - b);
}
// The sum needs 17 bits, so it is formed in s32. The division truncates toward zero: -3 and 0
// average to -1, where an arithmetic shift would give -2.
NOINLINE s16 average_s16(s16 a, s16 b) {
    return static_cast<s16>((static_cast<s32>(a) + b) / 2);
}
NOINLINE u16 neg_u16(u16 a) {
    return static_cast<u16>(0u - a);
}
NOINLINE u32 and_or_u16(u16 a, u16 b) {
    return pack(static_cast<u16>(a & b), static_cast<u16>(a | b));
}
NOINLINE u32 xor_not_u16(u16 a, u16 b) {
    return pack(static_cast<u16>(a ^ b), static_cast<u16>(~a));
}
NOINLINE u32 bit_clear_set_u16(u16 a, u16 b) {
    return pack(static_cast<u16>(a & ~b), static_cast<u16>(a | 0x8001));
}
// At 32-bit int two u16 operands would be promoted to signed int, and FFFFh * FFFFh would overflow
// it; the unsigned operand makes the product wrap on both builds.
NOINLINE u16 mul_u16(u16 a, u16 b) {
    return static_cast<u16>(static_cast<unsigned>(a) * b);
}
// Widening one operand before the multiplication keeps the whole product: FFFFh * FFFFh =
// FFFE0001h.
NOINLINE u32 mul_wide_u16(u16 a, u16 b) {
    return static_cast<u32>(a) * b;
}
NOINLINE s32 mul_wide_s16(s16 a, s16 b) {
    return static_cast<s32>(a) * b;
}
NOINLINE u32 mul_const_u16(u16 a) {
    return pack(static_cast<u16>(a * 10u), static_cast<u16>(a * 1000u));
}
NOINLINE u32 div_u16(u16 a, u16 b) {
    return pack(static_cast<u16>(a / b), static_cast<u16>(a % b));
}
// Quotient low, remainder high. -32768 / -1 has a quotient that a 16-bit int cannot hold, so the
// table gives this case the domain signed_division16.
NOINLINE u32 div_s16(s16 a, s16 b) {
    return pack(static_cast<u16>(a / b), static_cast<u16>(a % b));
}
NOINLINE u32 div_const_u16(u16 a) {
    return pack(static_cast<u16>(a / 10), static_cast<u16>(a % 10));
}
// A signed division by a power of two is not a plain arithmetic shift: -9 / 8 is -1 remainder -1,
// while -9 >> 3 is -2. Negative dividends need a correction before the shift.
NOINLINE u32 div_const_s16(s16 a) {
    return pack(static_cast<u16>(a / 8), static_cast<u16>(a % 8));
}
// The divisor's sign does not affect a remainder, so a % -7 equals a % 7. For -15 the quotient is
// -2 and the remainder -1, packed as FFFFFFFEh.
NOINLINE u32 div_const7_s16(s16 a) {
    return pack(static_cast<u16>(a / 7), static_cast<u16>(a % -7));
}
NOINLINE u32 shl_u16(u16 a) {
    return pack(static_cast<u16>(a << 1), static_cast<u16>(a << 4));
}
// Shifting by 15 keeps just bit 0, moved to the top: 3 gives 80000300h. At 32-bit int the largest
// value, FFFFh << 15 = 7FFF8000h, still fits a signed int.
NOINLINE u32 shl_far_u16(u16 a) {
    return pack(static_cast<u16>(a << 8), static_cast<u16>(a << 15));
}
NOINLINE u32 shr_u16(u16 a) {
    return pack(static_cast<u16>(a >> 1), static_cast<u16>(a >> 4));
}
NOINLINE u32 shr_far_u16(u16 a) {
    return pack(static_cast<u16>(a >> 8), static_cast<u16>(a >> 15));
}
NOINLINE u32 sar_s16(s16 a) {
    return pack(static_cast<u16>(a >> 1), static_cast<u16>(a >> 4));
}
// Shifting by 15 spreads the sign over the word, leaving 0 or -1. -300 gives -2 in the low half
// and -1 in the high half.
NOINLINE u32 sar_far_s16(s16 a) {
    return pack(static_cast<u16>(a >> 8), static_cast<u16>(a >> 15));
}
// The count must stay below 16: at 16-bit int the operand is no wider than that, and a shift by
// its full width is undefined. The table's count16 operand keeps to this.
NOINLINE u32 shift_var_u16(u16 a, u16 count) {
    return pack(static_cast<u16>(a << count), static_cast<u16>(a >> count));
}
NOINLINE s16 shift_var_s16(s16 a, u16 count) {
    return static_cast<s16>(a >> count);
}
// The mask turns the right shift for count 0 into a shift by 0 instead of 16, so the result is a |
// a, which is a. 8001h rotated left by 4 is 0010h | 0008h = 0018h.
NOINLINE u16 rotate_u16(u16 a, u16 count) {
    return static_cast<u16>(a << count | a >> ((16 - count) & 15));
}
NOINLINE u16 swap_bytes_u16(u16 a) {
    return static_cast<u16>(a >> 8 | a << 8);
}
// The cast drops the high byte and the return extends the sign of what is left: 1280h gives FF80h.
NOINLINE s16 sign_extend_u16(u16 a) {
    return static_cast<s8>(a);
}
// A byte operation into a register clears its high byte.
NOINLINE u16 low_byte_sum(u16 a, u16 b) {
    // FFh + 1 must give 0 here: the carry out of the low byte may not appear in bit 8 of the
    // result.
    return static_cast<u8>(a + b);
}
// Negating in unsigned arithmetic gives -32768 the result 8000h, where a signed negation would
// overflow a 16-bit int.
NOINLINE u16 abs_s16(s16 a) {
    return a < 0 ? static_cast<u16>(0u - static_cast<u16>(a)) : static_cast<u16>(a);
}
NOINLINE u16 compare_u16(u16 a, u16 b) {
    return relations(a, b);
}
NOINLINE u16 compare_s16(s16 a, s16 b) {
    return relations(a, b);
}
NOINLINE u32 min_max_u16(u16 a, u16 b) {
    return pack(a < b ? a : b, a > b ? a : b);
}
NOINLINE u32 min_max_s16(s16 a, s16 b) {
    return pack(static_cast<u16>(a <= b ? a : b), static_cast<u16>(a >= b ? a : b));
}
// Bits 1 and 6 ask the same question in two forms, a >= 8000h and a > 7FFFh, and so must agree for
// every input. 8000h gives 52h.
NOINLINE u16 constants_u16(u16 a) {
    return static_cast<u16>((a < 10) | (a >= 0x8000) << 1 | (a > 0xFFFE) << 2 | (a == 0) << 3 |
                            (a != 0x80) << 4 | (a <= 0x100) << 5 | (a > 0x7FFF) << 6);
}
// The test against -32767 also takes in -32768, which gives 29h; 7FFFh gives 56h.
NOINLINE u16 constants_s16(s16 a) {
    return static_cast<u16>((a < 0) | (a >= 0) << 1 | (a > -5) << 2 | (a < 100) << 3 | (a == 0x7FFF) << 4 |
                            (a <= -32767) << 5 | (a > 255) << 6);
}
// Single bits and results against zero: the flags of AND, ADD and SUB.
NOINLINE u16 flag_tests_u16(u16 a, u16 b) {
    // The casts cut each sum and difference to 16 bits first: 1 + FFFFh is 10000h at 32-bit int
    // and would not compare equal to zero. Bit 3 is the sign of the wrapped difference, not a < b:
    // 8000h - 1 is 7FFFh, which leaves it clear.
    return static_cast<u16>(((a & 0x80) != 0) | ((a & 0x8001) == 0) << 1 |
                            (static_cast<u16>(a + b) == 0) << 2 | (static_cast<s16>(a - b) < 0) << 3 |
                            (static_cast<u8>(a) == static_cast<u8>(b)) << 4 | ((a ^ b) == 0x00FF) << 5 |
                            (static_cast<s16>(a & b) < 0) << 6);
}
// The carry out of a sum and the borrow of a difference, read as values.
NOINLINE u16 carry_u16(u16 a, u16 b) {
    // A sum that wrapped is smaller than either operand, so sum < a is the carry. Bit 2 gets the
    // same carry from the 32-bit sum, and the two must agree: FFFFh and 1 give 5.
    u16 sum = static_cast<u16>(a + b);
    return static_cast<u16>((sum < a) | (a < b) << 1 | ((static_cast<u32>(a) + b) >> 16) << 2);
}

// ------------------------------------------------------------ 32 bits

NOINLINE u32 add_u32(u32 a, u32 b) {
    return a + b;
}
NOINLINE u32 sub_u32(u32 a, u32 b) {
    return a - b;
}
NOINLINE u32 add_u32_u16(u32 a, u16 b) {
    return a + b;
}
NOINLINE u32 sub_u32_u16(u32 a, u16 b) {
    return a - b;
}
// b is sign-extended before it becomes unsigned, so -1 adds FFFFFFFFh and the sum is a - 1. Zero
// extension would add 65535 instead.
NOINLINE u32 add_u32_s16(u32 a, s16 b) {
    return a + static_cast<u32>(static_cast<s32>(b));
}
NOINLINE u32 neg_u32(u32 a) {
    return 0u - a;
}
NOINLINE u32 increment_u32(u32 a) {
    return a + 1;
}
NOINLINE u32 decrement_u32(u32 a) {
    return a - 1;
}
NOINLINE u32 and_u32(u32 a, u32 b) {
    return a & b;
}
NOINLINE u32 or_u32(u32 a, u32 b) {
    return a | b;
}
NOINLINE u32 xor_not_u32(u32 a, u32 b) {
    return a ^ ~b;
}
NOINLINE u32 and_not_u32(u32 a, u32 b) {
    return a & ~b;
}
NOINLINE u32 mul_u32(u32 a, u32 b) {
    return a * b;
}
// The factor, 186A0h, itself needs more than 16 bits. The low 32 bits of the product are kept:
// 100000 squared gives 1410065408.
NOINLINE u32 mul_const_u32(u32 a) {
    return a * 100000u;
}
NOINLINE u32 div_u32(u32 a, u32 b) {
    return a / b;
}
NOINLINE u32 rem_u32(u32 a, u32 b) {
    return a % b;
}
NOINLINE s32 div_s32(s32 a, s32 b) {
    return a / b;
}
// Excludes the same inputs as div_s32: -80000000h % -1 is undefined as well, because the matching
// quotient overflows.
NOINLINE s32 rem_s32(s32 a, s32 b) {
    return a % b;
}
NOINLINE u32 div_const_u32(u32 a) {
    return a / 1000;
}
NOINLINE u32 shl1_u32(u32 a) {
    return a << 1;
}
NOINLINE u32 shl7_u32(u32 a) {
    return a << 7;
}
NOINLINE u32 shl16_u32(u32 a) {
    return a << 16;
}
NOINLINE u32 shl31_u32(u32 a) {
    return a << 31;
}
NOINLINE u32 shr1_u32(u32 a) {
    return a >> 1;
}
NOINLINE u32 shr9_u32(u32 a) {
    return a >> 9;
}
NOINLINE u32 shr16_u32(u32 a) {
    return a >> 16;
}
NOINLINE u32 shr31_u32(u32 a) {
    return a >> 31;
}
NOINLINE s32 sar1_s32(s32 a) {
    return a >> 1;
}
// The result takes bits from both words: 12345678h >> 15 is 2468h, the high word doubled plus bit
// 15 of the low word.
NOINLINE s32 sar15_s32(s32 a) {
    return a >> 15;
}
NOINLINE s32 sar16_s32(s32 a) {
    return a >> 16;
}
NOINLINE s32 sar31_s32(s32 a) {
    return a >> 31;
}
// Counts run from 0 to 31, so bits may cross from one word to the other: 1 << 20 is 00100000h. A
// count of 32 would be undefined.
NOINLINE u32 shl_var_u32(u32 a, u16 count) {
    return a << count;
}
NOINLINE u32 shr_var_u32(u32 a, u16 count) {
    return a >> count;
}
NOINLINE s32 sar_var_s32(s32 a, u16 count) {
    return a >> count;
}
NOINLINE s32 widen_s16(s16 a) {
    return a;
}
NOINLINE s32 widen_s8(s8 a) {
    return a;
}
// The high words decide unless they are equal: 10000h is above FFFFh although its low word is
// smaller, giving 2Ch.
NOINLINE u16 compare_u32(u32 a, u32 b) {
    return relations(a, b);
}
// The high words compare as signed but the low words as unsigned: 8000h against 1 has equal high
// words, and 8000h must count as the larger.
NOINLINE u16 compare_s32(s32 a, s32 b) {
    return relations(a, b);
}
// Bits 0 and 3 are opposites, since a < 10000h and a > FFFFh split the range in two. 10000h gives
// 38h.
NOINLINE u16 constants_u32(u32 a) {
    return static_cast<u16>((a < 0x10000) | (a >= 0x80000000) << 1 | (a == 0) << 2 | (a > 0xFFFF) << 3 |
                            (a <= 0x12345) << 4 | (a != 0xFFFFFFFF) << 5);
}
NOINLINE u16 constants_s32(s32 a) {
    return static_cast<u16>((a < 0) | (a >= -1) << 1 | (a > 65535) << 2 | (a < -65536) << 3 |
                            (a == 0x7FFFFFFF) << 4 | (a <= 0) << 5);
}
NOINLINE u32 min_u32(u32 a, u32 b) {
    return a < b ? a : b;
}
NOINLINE s32 max_s32(s32 a, s32 b) {
    return a > b ? a : b;
}
// Bits 1 and 3 both tell that a - b borrows, since a wrapped difference is larger than a. For 1
// and 2 the difference is FFFFFFFFh and the result 0Ah.
NOINLINE u16 carry_u32(u32 a, u32 b) {
    u32 sum = a + b;
    return static_cast<u16>((sum < a) | (a < b) << 1 | (sum == 0) << 2 | (a - b > a) << 3);
}

// ------------------------------------------------------------ memory, calls, data

u8 byte_buffer[10];

// Low byte first, written bytewise so that the address may be odd; load_word_bytes reads the same
// order.
NOINLINE void store_word_bytes(u8 *at, u16 value) {
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}
NOINLINE u16 load_word_bytes(const u8 *at) {
    return static_cast<u16>(at[0] | static_cast<u16>(at[1]) << 8);
}
NOINLINE s16 load_signed_byte(const s8 *bytes, u16 index) {
    return bytes[index];
}
// Bytes stored one at a time and read back as bytes, signed bytes and words.
NOINLINE u32 byte_memory(u16 a, u16 b) {
    // at is 0, 2, 4 or 6, so the word read at at + 1 has an odd offset and reaches index 8 at
    // most. Its low byte is a's high byte; its high byte is left from earlier calls, so results
    // depend on the order of inputs. On a zeroed buffer, a = 9234h and b = 0 give FF920092h.
    u16 at = b & 6;
    store_word_bytes(byte_buffer + at, a);
    byte_buffer[(at + 3) & 7] = static_cast<u8>(b >> 8);
    u16 word = load_word_bytes(byte_buffer + at + 1);
    s16 signed_byte = load_signed_byte(reinterpret_cast<const s8 *>(byte_buffer), static_cast<u16>(at + 1));
    return pack(word, static_cast<u16>(signed_byte));
}

NOINLINE u8 byte_mix(u8 v) {
    return static_cast<u8>(v * 3 + 1);
}
// Bytes live across calls sit in the callee-saved registers, r10 and r9
// among them: SI and DI, which have no byte halves on the 8086.
NOINLINE u32 bytes_across_calls(u16 a, u16 b) {
    u8 a0 = static_cast<u8>(a), a1 = static_cast<u8>(a >> 8);
    u8 b0 = static_cast<u8>(b), b1 = static_cast<u8>(b >> 8);
    u8 m0 = byte_mix(a0);
    u8 m1 = byte_mix(static_cast<u8>(a1 + b0));
    u8 m2 = byte_mix(static_cast<u8>(b1 ^ a0));
    u8 s0 = static_cast<u8>(m0 + a1);
    u8 s1 = static_cast<u8>(m1 - b1);
    u8 s2 = static_cast<u8>((m2 & b0) | a0);
    // The last call takes its input from s0 and s1, so s0, s1, s2, a1, b0 and b1 all have to
    // survive it. With a = 0201h and b = 0403h, m3 is 31 and the result 23FF0F25h.
    u8 m3 = byte_mix(static_cast<u8>(s0 ^ s1));
    return pack_bytes(static_cast<u8>(s0 + m3), static_cast<u8>(s1 ^ b0), static_cast<u8>(s2 - a1),
                      static_cast<u8>(m3 + b1));
}

// Eight arguments: four in r12-r15, the others on the stack.
NOINLINE u16 stack_arguments(u16 p0, u16 p1, u16 p2, u16 p3, u16 p4, u8 p5, s16 p6, u16 p7) {
    // The shifts weigh most arguments differently, so that a value fetched from a wrong stack slot
    // usually changes the sum. p6 may be negative; the low 16 bits are the same at either width of
    // int.
    return static_cast<u16>(p0 + (p1 << 1) + (p2 << 2) + (p3 << 3) + (p4 << 4) + (p5 << 5) + p6 + (p7 << 7));
}
NOINLINE u16 call_stack_arguments(u16 a, u16 b) {
    return stack_arguments(a, b, static_cast<u16>(a ^ b), static_cast<u16>(a + 1), static_cast<u16>(b - 1),
                           static_cast<u8>(a >> 3), static_cast<s16>(b), static_cast<u16>(a * 3u));
}
// A 32-bit argument after a 16-bit one takes r14:r15; the ones after it go
// on the stack.
NOINLINE u32 stack_arguments_32(u16 p0, u32 p1, u32 p2, u8 p3, u32 p4) {
    return (p1 << 1) + p2 + p0 - (p4 ^ p3);
}
// For a = 1 and b = 2 the callee computes 4 + 3 + 1 - (8 ^ 2), which wraps to FFFFFFFEh.
NOINLINE u32 call_stack_arguments_32(u32 a, u32 b) {
    return stack_arguments_32(static_cast<u16>(a), b, a ^ b, static_cast<u8>(b), a + 7);
}

// The inner call's result is combined after it returns, so the recursion
// stays a recursion.
NOINLINE u32 recursive_mix(u16 depth, u32 accumulator) {
    if (depth == 0)
        return accumulator;
    // accumulator is needed again after the call, so each level must keep its own copy.
    // recursive_mix(2, 10) passes down 12, then 13, and returns 13, 26 + 12 = 38 and 76 + 10 = 86.
    u32 inner = recursive_mix(static_cast<u16>(depth - 1), accumulator + depth);
    return (inner << 1) + (accumulator & 0xFF);
}
// Each level makes two calls, and the first result made must outlive the other call. The work
// grows like the Fibonacci numbers, so n has to stay small. For n = 2 and seed = 5 the result is 7
// + 2 * 6 = 19.
NOINLINE u16 call_tree(u16 n, u16 seed) {
    if (n < 2)
        return static_cast<u16>(seed + n);
    return static_cast<u16>(call_tree(static_cast<u16>(n - 1), static_cast<u16>(seed + 1)) +
                            2u * call_tree(static_cast<u16>(n - 2), static_cast<u16>(seed ^ 3)));
}

struct Pair {
    u16 low;
    u16 high;
};
// The padding after tag may differ between the builds, so the cases read the fields by name and
// never the raw bytes.
struct Record {
    u8 tag;
    u32 value;
    s16 delta;
    u16 items[3];
};

NOINLINE Pair make_pair(u16 low, u16 high) {
    return Pair{low, high};
}
NOINLINE Pair swap_pair(Pair p) {
    return Pair{p.high, static_cast<u16>(p.low ^ 0x00FF)};
}
// Structures are returned and passed by value in one expression: 1234h and 5678h become {5678h,
// 12CBh} and then 12CB5678h.
NOINLINE u32 pair_by_value(u16 a, u16 b) {
    Pair p = swap_pair(make_pair(a, b));
    return pack(p.low, p.high);
}
NOINLINE Record make_record(u8 tag, u32 value) {
    Record r = {};
    r.tag = tag;
    r.value = value;
    r.delta = static_cast<s16>(-static_cast<s16>(tag));
    r.items[0] = static_cast<u16>(value);
    r.items[1] = static_cast<u16>(value >> 16);
    // Multiplying by 257 repeats the byte in both halves, 5Ah giving 5A5Ah. The product can reach
    // 65535, so it is unsigned.
    r.items[2] = static_cast<u16>(tag * 257u);
    return r;
}
NOINLINE Record step_record(Record r, u16 k) {
    r.tag = static_cast<u8>(r.tag ^ 0x5A);
    r.value += k;
    r.delta = static_cast<s16>(r.delta - 3);
    // r.value already includes k at this point, so the two updates cannot change places.
    r.items[k % 3] = static_cast<u16>(r.items[k % 3] + r.value);
    return r;
}
NOINLINE u32 record_sum(Record r) {
    // delta is cut to 16 bits before it is widened, so -1 adds FFFFh and not FFFFFFFFh.
    return r.tag + r.value + static_cast<u16>(r.delta) + r.items[0] + (static_cast<u32>(r.items[1]) << 8) +
           (static_cast<u32>(r.items[2]) << 16);
}
NOINLINE u32 record_by_value(u16 a, u32 b) {
    Record first = make_record(static_cast<u8>(a), b);
    Record second = step_record(first, a);
    // Summing first after step_record has run shows whether the callee changed a copy or the
    // caller's record. For a = 1 and b = 2 the sums are 0102035Ch and 01020004h, and the result is
    // 0912037Ch.
    return record_sum(second) ^ (record_sum(first) << 3);
}

NOINLINE u16 operation_add(u16 a, u16 b) {
    return static_cast<u16>(a + b);
}
NOINLINE u16 operation_sub(u16 a, u16 b) {
    return static_cast<u16>(a - b);
}
NOINLINE u16 operation_xor(u16 a, u16 b) {
    return static_cast<u16>(a ^ b ^ 0x1111);
}
NOINLINE u16 operation_shift(u16 a, u16 b) {
    return static_cast<u16>(a >> (b & 15));
}
typedef u16 (*BinaryOperation)(u16, u16);
const BinaryOperation operation_table[4] = {operation_add, operation_sub, operation_xor, operation_shift};
BinaryOperation chosen_operation = operation_xor;

NOINLINE u16 apply_twice(BinaryOperation f, u16 a, u16 b) {
    return f(f(a, b), b);
}
// Calls through a constant table, through an argument and through a
// variable that each call changes.
NOINLINE u32 function_pointers(u16 a, u16 b) {
    u16 first = operation_table[b & 3](a, b);
    // This uses the operation the previous call chose, operation_xor at first, so the store below
    // has to come after it and the results depend on the order of inputs. A first call with a = 5
    // and b = 2 returns 00051116h and leaves operation_sub for the next.
    u16 second = apply_twice(chosen_operation, a, b);
    chosen_operation = operation_table[a & 3];
    return pack(first, second);
}

// With the characters that need care in assembly: ; " \ and bytes above 7Fh.
const char *const literal_words[] = {"zero", "one", "two;three", "quote\"d", "tab\tback\\slash", "\x7f\x80\xff",
                                     ""};
NOINLINE u16 string_hash(const char *text) {
    u16 hash = 5381;
    // Each step is hash * 33 plus the character, modulo 2^16. The u8 cast matters for characters
    // from 80h up, which would be added as negative numbers where char is signed.
    for (; *text; ++text)
        hash = static_cast<u16>((hash << 5) + hash + static_cast<u8>(*text));
    return hash;
}
NOINLINE u16 string_length(const char *text) {
    u16 length = 0;
    while (text[length])
        ++length;
    return length;
}
NOINLINE u32 string_literals(u16 a) {
    // The modulus is the number of entries in literal_words and has to change with it. The length
    // shares a word with a hexadecimal digit, so it must stay below 256: a = 10 picks the entry
    // with the quote, 7 characters long, and the digit A, for a high half of 4107h.
    const char *word = literal_words[a % 7];
    return pack(string_hash(word),
                static_cast<u16>(string_length(word) | static_cast<u8>("0123456789ABCDEF"[a & 15]) << 8));
}

u16 zeroed_words[8];
u32 zeroed_long;
u8 zeroed_byte;
u16 initial_words[8] = {1, 0x8000, 0xFFFF, 7, 0x1234, 0, 0x00FF, 0xFF00};
s8 initial_bytes[4] = {-1, 2, -128, 127};
u32 initial_long = 0x12345678;
// Never written: their first values must hold throughout.
u16 untouched_zeroed[4];
u16 untouched_initial[4] = {0xCAFE, 0x0102, 0x8001, 0x7FFE};
const u32 untouched_table[4] = {0xDEADBEEF, 1, 0x80000000, 0x7FFF0001};

// Zeroed and initialised globals of each width, changed in memory; the
// state carries over from one input to the next, the same on both builds.
NOINLINE u32 global_state(u16 a, u16 b) {
    zeroed_words[a & 7] = static_cast<u16>(zeroed_words[a & 7] + b);
    zeroed_long += a;
    zeroed_byte = static_cast<u8>(zeroed_byte + static_cast<u8>(b));
    initial_words[b & 7] = static_cast<u16>(initial_words[b & 7] ^ a);
    initial_long -= b;
    initial_bytes[a & 3] = static_cast<s8>(initial_bytes[a & 3] + 1);
    // All the updates above are done before these reads, which may hit the elements just changed.
    // The signed byte is extended to 32 bits, so a negative one flips the upper 24 bits too.
    return (zeroed_words[(a >> 3) & 7] ^ zeroed_long ^ (static_cast<u32>(initial_words[(b >> 3) & 7]) << 8) ^
            initial_long ^ static_cast<u32>(static_cast<s32>(initial_bytes[b & 3]))) ^
           (static_cast<u32>(zeroed_byte) << 24);
}
NOINLINE u32 initial_values(u16 a) {
    // untouched_zeroed adds nothing as long as start-up cleared it; a stray value there would show
    // in the high half. a = 0 gives DEADBEEFh ^ CAFEh = DEAD7411h.
    return untouched_table[a & 3] ^ untouched_initial[(a >> 2) & 3] ^
           (static_cast<u32>(untouched_zeroed[(a >> 4) & 3]) << 16);
}

// Initialised at start-up by code (a constructor in .init_array): the
// volatile read keeps the compiler from folding it into data. The local
// static keeps the first input it was called with.
volatile u16 construction_seed = 0x0123;
// 123h * 7 + 1 is 07F6h, and constructed_long becomes 12300ABCh. If the constructors do not run,
// both stay zero and each result of constructed_values differs.
u16 constructed_word = static_cast<u16>(construction_seed * 7u + 1);
u32 constructed_long = static_cast<u32>(construction_seed) << 20 | 0xABC;
NOINLINE u32 constructed_values(u16 a) {
    // Set on the first call alone, so later results still depend on that input. A first call with
    // 5 returns 123507F3h.
    static u16 first_input = a;
    return pack(static_cast<u16>(constructed_word ^ a), static_cast<u16>(first_input ^ (constructed_long >> 16)));
}

// Each arm computes something of its own, so that clang keeps a jump table
// instead of a table of results.
NOINLINE u16 switch_dense(u16 n, u16 a) {
    // Selectors from 10 up must be caught before a table is indexed: n = 12 and a = 5 give 17.
    switch (n) {
    case 0: return static_cast<u16>(a + 1);
    case 1: return static_cast<u16>(a - 3);
    case 2: return static_cast<u16>(a ^ 0x5A5A);
    case 3: return static_cast<u16>(a << 2);
    case 4: return static_cast<u16>(a >> 3);
    case 5: return static_cast<u16>(~a);
    case 6: return static_cast<u16>(a & 0x0FF0);
    case 7: return static_cast<u16>(a | 0x8001);
    case 8: return static_cast<u16>(a * 5u);
    case 9: return static_cast<u16>(0u - a);
    default: return static_cast<u16>(n + a);
    }
}
NOINLINE u16 switch_sparse(u16 a, u16 b) {
    // The selectors span the whole unsigned range, so a search by comparison must treat 8000h and
    // FFFFh as larger than 7FFFh, not as negative.
    switch (a) {
    case 0: return static_cast<u16>(b + 11);
    case 7: return static_cast<u16>(b ^ 0x7777);
    case 0x80: return static_cast<u16>(b << 1);
    case 1000: return static_cast<u16>(b >> 2);
    case 0x7FFF: return static_cast<u16>(b - 0x7FFF);
    case 0x8000: return static_cast<u16>(b | 0x8000);
    case 0xFFFF: return static_cast<u16>(~b);
    default: return static_cast<u16>(a & b);
    }
}
// A dense range of bytes around 80h, where signed and unsigned part.
NOINLINE u8 switch_byte(u8 c, u8 d) {
    // Adding 7Ah moves c = 2 to 9 onto the arms 7Ch to 83h; other values of c, 0 and 1 among them,
    // reach the default.
    switch (static_cast<u8>(c + 0x7A)) {
    case 0x7C: return static_cast<u8>(d + 1);
    case 0x7D: return static_cast<u8>(d - 1);
    case 0x7E: return static_cast<u8>(d ^ 0x55);
    case 0x7F: return static_cast<u8>(d << 1);
    case 0x80: return static_cast<u8>(d >> 1);
    case 0x81: return static_cast<u8>(~d);
    case 0x82: return static_cast<u8>(d & 0x0F);
    case 0x83: return static_cast<u8>(d | 0x80);
    default: return static_cast<u8>(c + d);
    }
}

NOINLINE u16 count_bits_u32(u32 a) {
    u16 count = 0;
    // Stops once the remaining bits are zero, so 0 takes no pass and 80000001h takes 32 and counts
    // 2.
    while (a) {
        count = static_cast<u16>(count + (a & 1));
        a >>= 1;
    }
    return count;
}
NOINLINE u32 reverse_bits_u32(u32 a) {
    u32 reversed = 0;
    // All 32 passes are needed even after a has become zero, to move the collected bits to the
    // top: 1 becomes 80000000h.
    for (u16 k = 0; k < 32; ++k) {
        reversed = (reversed << 1) | (a & 1);
        a >>= 1;
    }
    return reversed;
}
// Words walked by pointer, as loops over arrays are.
u16 word_array[8] = {0x0001, 0x8000, 0x7FFF, 0xFFFF, 0x1234, 0x00FF, 0xFF00, 0x5555};
NOINLINE u16 sum_words(const u16 *words, u16 count) {
    u16 sum = 0;
    for (u16 k = 0; k < count; ++k)
        sum = static_cast<u16>(sum + *words++);
    return sum;
}
NOINLINE u32 word_array_walk(u16 a, u16 count) {
    // The element is changed before both sums and stays changed for later calls. The second sum
    // starts at index 3 at most and takes 4 words, so it ends inside the array; the first may take
    // none and is then 0.
    word_array[a & 7] = static_cast<u16>(word_array[a & 7] + a);
    return pack(sum_words(word_array, static_cast<u16>(count & 7)), sum_words(word_array + (count & 3), 4));
}

// Bits of a byte in memory set, cleared and tested in place.
u8 flag_byte;
NOINLINE u16 byte_flags(u8 a, u8 b) {
    flag_byte = static_cast<u8>(flag_byte | a);
    // Clearing comes after setting, so a bit present in both a and b ends up clear. From a zero
    // flag_byte, a = 93h and b = 80h leave 13h and return 1301h.
    flag_byte = static_cast<u8>(flag_byte & ~b);
    u16 tests = static_cast<u16>(((flag_byte & 0x10) != 0) | ((flag_byte & 0x81) == 0) << 1);
    return static_cast<u16>(tests | flag_byte << 8);
}

// A local array of bytes, written and summed as signed values.
NOINLINE u16 sum_signed_bytes(u16 a, u16 b) {
    s8 bytes[12];
    for (u16 k = 0; k < 12; ++k)
        bytes[k] = static_cast<s8>(a + k * b);
    s16 sum = 0;
    for (u16 k = 0; k < 12; ++k)
        sum = static_cast<s16>(sum + bytes[k]);
    return static_cast<u16>(sum);
}

// ------------------------------------------------------------ written shapes
//
// Instruction shapes that clang's code may come to but the C++ above cannot
// force, written out as MSP430 assembly; the host computes what the MSP430
// does with them.

// Two words pushed, then a bit of the first one cleared while the flags of a
// compare are still wanted: the 8086 keeps them with PUSHF around the AND,
// and the stack operand must still name the MSP430's slot. Gives the two
// popped words and, in bit 15 of the second, the compare's equality.
NOINLINE u32 stack_bit_clear_keeping_flags(u16 a, u16 b) {
#if defined(__MSP430__)
    u16 equal;
    asm volatile("push %1\n\t"
                 "push %2\n\t"
                 "clr %0\n\t"
                 "cmp %1, %2\n\t"
                 "bic #1, 2(r1)\n\t"
                 "bis #0x8000, 0(r1)\n\t"
                 "jne .Lshape_ne%=\n\t"
                 "mov #0x8000, %0\n"
                 ".Lshape_ne%=:\n\t"
                 "pop %2\n\t"
                 "pop %1"
                 : "=&r"(equal), "+r"(a), "+r"(b)
                 :
                 : "memory");
    return pack(a, static_cast<u16>((b & 0x7FFF) | (equal & 0x8000)));
#else
    return pack(static_cast<u16>(a & ~1u), static_cast<u16>((b & 0x7FFF) | (a == b ? 0x8000 : 0)));
#endif
}

// A sign extension sets Z for a jump that a carry set in between does not
// change: only the carry is written by SETC and CLRC. The TST before it
// leaves the opposite Z wherever b and the extended byte differ in being
// zero.
NOINLINE u16 sign_extend_zero_past_carry(u16 a, [[maybe_unused]] u16 b) {
#if defined(__MSP430__)
    u16 zero;
    asm volatile("clr %0\n\t"
                 "tst %2\n\t"
                 "sxt %1\n\t"
                 "setc\n\t"
                 "jne .Lshape_nz%=\n\t"
                 "mov #1, %0\n"
                 ".Lshape_nz%=:"
                 : "=&r"(zero), "+r"(a)
                 : "r"(b)
                 : "memory");
    return static_cast<u16>(zero | a << 2);
#else
    u16 extended = static_cast<u16>(static_cast<s16>(static_cast<s8>(a & 0xFF)));
    return static_cast<u16>((extended == 0) | extended << 2);
#endif
}

} // namespace table_cases

// ------------------------------------------------------------ the table

namespace {

template <typename R, typename A>
u32 call_case(R (*f)(A), u32 a, u32) {
    // A signed result is sign-extended on its way to u32, so an s8 of -1 is reported as FFFFFFFFh.
    // The second operand is accepted and ignored.
    return static_cast<u32>(f(static_cast<A>(a)));
}
template <typename R, typename A, typename B>
u32 call_case(R (*f)(A, B), u32 a, u32 b) {
    return static_cast<u32>(f(static_cast<A>(a), static_cast<B>(b)));
}
// The uniform entry of one case: its operands narrowed to its own types.
template <auto f>
u32 run(u32 a, u32 b) {
    // The number of parameters of f selects the overload. Each f makes a separate instantiation
    // with the same signature, which is what lets Case hold a plain function pointer.
    return call_case(f, a, b);
}

} // namespace

namespace table_test {

// The function's name is used twice, as text and as the template argument, so the label cannot
// drift from the code. CASE1(neg_s8, byte) becomes "neg_s8", run<table_cases::neg_s8>,
// Operand::byte, Operand::none, Domain::any.
#define CASE(function, a, b, domain) {#function, run<table_cases::function>, Operand::a, Operand::b, Domain::domain}
#define CASE1(function, a) CASE(function, a, none, any)
#define CASE2(function, a, b) CASE(function, a, b, any)

const Case cases[] = {
    CASE2(add_u8, byte, byte),
    CASE2(sub_u8, byte, byte),
    CASE2(add_s8, byte, byte),
    CASE2(sub_s8, byte, byte),
    CASE2(mul_u8, byte, byte),
    CASE1(neg_s8, byte),
    CASE2(logic_u8, byte, byte),
    CASE(div_u8, byte, byte, nonzero_b),
    CASE(div_s8, byte, byte, nonzero_b),
    CASE2(compare_u8, byte, byte),
    CASE2(compare_s8, byte, byte),
    CASE2(min_max_u8, byte, byte),
    CASE2(min_max_s8, byte, byte),
    CASE1(constants_u8, byte),
    CASE1(constants_s8, byte),
    CASE1(shifts_u8, byte),
    CASE1(shifts_s8, byte),
    CASE2(shift_var_u8, byte, count8),
    CASE2(shift_var_s8, byte, count8),
    CASE1(widen_u8, byte),

    CASE2(add_u16, word, word),
    CASE2(sub_u16, word, word),
    CASE2(average_s16, word, word),
    CASE1(neg_u16, word),
    CASE2(and_or_u16, word, word),
    CASE2(xor_not_u16, word, word),
    CASE2(bit_clear_set_u16, word, word),
    CASE2(mul_u16, word, word),
    CASE2(mul_wide_u16, word, word),
    CASE2(mul_wide_s16, word, word),
    CASE1(mul_const_u16, word),
    CASE(div_u16, word, word, nonzero_b),
    CASE(div_s16, word, word, signed_division16),
    CASE1(div_const_u16, word),
    CASE1(div_const_s16, word),
    CASE1(div_const7_s16, word),
    CASE1(shl_u16, word),
    CASE1(shl_far_u16, word),
    CASE1(shr_u16, word),
    CASE1(shr_far_u16, word),
    CASE1(sar_s16, word),
    CASE1(sar_far_s16, word),
    CASE2(shift_var_u16, word, count16),
    CASE2(shift_var_s16, word, count16),
    CASE2(rotate_u16, word, count16),
    CASE1(swap_bytes_u16, word),
    CASE1(sign_extend_u16, word),
    CASE2(low_byte_sum, word, word),
    CASE1(abs_s16, word),
    CASE2(compare_u16, word, word),
    CASE2(compare_s16, word, word),
    CASE2(min_max_u16, word, word),
    CASE2(min_max_s16, word, word),
    CASE1(constants_u16, word),
    CASE1(constants_s16, word),
    CASE2(flag_tests_u16, word, word),
    CASE2(carry_u16, word, word),

    CASE2(add_u32, dword, dword),
    CASE2(sub_u32, dword, dword),
    CASE2(add_u32_u16, dword, word),
    CASE2(sub_u32_u16, dword, word),
    CASE2(add_u32_s16, dword, word),
    CASE1(neg_u32, dword),
    CASE1(increment_u32, dword),
    CASE1(decrement_u32, dword),
    CASE2(and_u32, dword, dword),
    CASE2(or_u32, dword, dword),
    CASE2(xor_not_u32, dword, dword),
    CASE2(and_not_u32, dword, dword),
    CASE2(mul_u32, dword, dword),
    CASE1(mul_const_u32, dword),
    CASE(div_u32, dword, dword, nonzero_b),
    CASE(rem_u32, dword, dword, nonzero_b),
    CASE(div_s32, dword, dword, signed_division32),
    CASE(rem_s32, dword, dword, signed_division32),
    CASE1(div_const_u32, dword),
    CASE1(shl1_u32, dword),
    CASE1(shl7_u32, dword),
    CASE1(shl16_u32, dword),
    CASE1(shl31_u32, dword),
    CASE1(shr1_u32, dword),
    CASE1(shr9_u32, dword),
    CASE1(shr16_u32, dword),
    CASE1(shr31_u32, dword),
    CASE1(sar1_s32, dword),
    CASE1(sar15_s32, dword),
    CASE1(sar16_s32, dword),
    CASE1(sar31_s32, dword),
    CASE2(shl_var_u32, dword, count32),
    CASE2(shr_var_u32, dword, count32),
    CASE2(sar_var_s32, dword, count32),
    CASE1(widen_s16, word),
    CASE1(widen_s8, byte),
    CASE2(compare_u32, dword, dword),
    CASE2(compare_s32, dword, dword),
    CASE1(constants_u32, dword),
    CASE1(constants_s32, dword),
    CASE2(min_u32, dword, dword),
    CASE2(max_s32, dword, dword),
    CASE2(carry_u32, dword, dword),

    CASE2(byte_memory, word, word),
    CASE2(bytes_across_calls, word, word),
    CASE2(call_stack_arguments, word, word),
    CASE2(call_stack_arguments_32, dword, dword),
    CASE2(recursive_mix, small, dword),
    CASE2(call_tree, small, word),
    CASE2(pair_by_value, word, word),
    CASE2(record_by_value, word, dword),
    CASE2(function_pointers, word, word),
    CASE1(string_literals, word),
    CASE2(global_state, word, word),
    CASE1(initial_values, word),
    CASE1(constructed_values, word),
    CASE2(switch_dense, small, word),
    CASE2(switch_sparse, word, word),
    CASE2(switch_byte, small, byte),
    CASE1(count_bits_u32, dword),
    CASE1(reverse_bits_u32, dword),
    CASE2(sum_signed_bytes, word, word),
    CASE2(word_array_walk, word, small),
    CASE2(byte_flags, byte, byte),

    CASE2(stack_bit_clear_keeping_flags, word, word),
    CASE2(sign_extend_zero_past_carry, word, word),
};

const u16 case_count = sizeof cases / sizeof cases[0];

} // namespace table_test
