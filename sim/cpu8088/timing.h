// The 8086 family's published execution clocks, as the 8088 adds to them: the
// figures assume the instruction's bytes already wait in the queue and count
// each memory operand as one bus cycle; the 8088 adds 4 clocks for the
// second byte of a word (Cpu::mem_read16/mem_write16), the fetch of bytes the
// queue lacks and the wait states (Cpu::finish_clocks).
#pragma once

namespace sim::cpu8088::clocks {

// Effective-address clocks by the ModR/M rm field with a displacement
// (mod 1 or 2) and without (mod 0; rm 6 is then the displacement alone).
constexpr unsigned kEaNoDisp[8] = {7, 8, 8, 7, 5, 5, 6, 5};
constexpr unsigned kEaDisp[8] = {11, 12, 12, 11, 9, 9, 9, 9};
constexpr unsigned kSegmentOverride = 2;

// reg,reg / reg,mem / mem,reg / reg,imm / mem,imm / acc,imm
constexpr unsigned kAluRegReg = 3, kAluRegMem = 9, kAluMemReg = 16, kAluRegImm = 4, kAluMemImm = 17,
                   kAluAccImm = 4;
constexpr unsigned kCmpMemReg = 9, kCmpMemImm = 10;
constexpr unsigned kTestRegImm = 5, kTestMemImm = 11;
constexpr unsigned kMovRegReg = 2, kMovRegMem = 8, kMovMemReg = 9, kMovRegImm = 4, kMovMemImm = 10,
                   kMovAccMem = 10;
constexpr unsigned kIncReg16 = 2, kIncReg8 = 3, kIncMem = 15;
constexpr unsigned kNegReg = 3, kNegMem = 16;
constexpr unsigned kPushReg = 11, kPushSeg = 10, kPushMem = 16;
constexpr unsigned kPopReg = 8, kPopSeg = 8, kPopMem = 17;
constexpr unsigned kPushf = 10, kPopf = 8, kFlagsByte = 4;
constexpr unsigned kXchgAcc = 3, kXchgRegReg = 4, kXchgMem = 17;
constexpr unsigned kLea = 2, kLoadFar = 16, kXlat = 11, kCbw = 2, kCwd = 5;
constexpr unsigned kInImm = 10, kInDx = 8;
constexpr unsigned kShift1Reg = 2, kShiftClReg = 8, kShift1Mem = 15, kShiftClMem = 20,
                   kShiftPerBit = 4;
constexpr unsigned kBcd = 4, kAam = 83, kAad = 60;
// MUL and DIV vary with the operands; these are the published ranges' low
// ends, with the data-dependent part added by the CPU.
constexpr unsigned kMul8 = 70, kMul16 = 118, kImul8 = 80, kImul16 = 128;
constexpr unsigned kDiv8 = 80, kDiv16 = 144, kIdiv8 = 101, kIdiv16 = 165;
constexpr unsigned kMulMemExtra = 6; // the memory forms' figures are 6 more
// Strings: once, and with a repeat prefix 9 + n times the per-element figure.
constexpr unsigned kMovs = 18, kCmps = 22, kScas = 15, kLods = 12, kStos = 11;
constexpr unsigned kRepStart = 9, kRepMovs = 17, kRepCmps = 22, kRepScas = 15, kRepLods = 13,
                   kRepStos = 10;
constexpr unsigned kCallNear = 19, kCallReg = 16, kCallMem = 21, kCallFar = 28, kCallFarMem = 37;
constexpr unsigned kJmp = 15, kJmpReg = 11, kJmpMem = 18, kJmpFarMem = 24;
constexpr unsigned kRet = 8, kRetImm = 12, kRetf = 18, kRetfImm = 17;
constexpr unsigned kJccTaken = 16, kJccNot = 4;
constexpr unsigned kLoopTaken = 17, kLoopNot = 5, kLoopeTaken = 18, kLoopeNot = 6,
                   kLoopneTaken = 19, kLoopneNot = 5, kJcxzTaken = 18, kJcxzNot = 6;
constexpr unsigned kInt = 51, kInt3 = 52, kIntoTaken = 53, kIntoNot = 4, kIret = 24;
constexpr unsigned kFlagOp = 2, kHlt = 2, kWait = 3, kEscReg = 2, kEscMem = 8, kPrefix = 2,
                   kNop = 3;

// The PC's bus: a bus cycle is 4 clocks; an I/O cycle 1 wait state more.
constexpr unsigned kBusCycle = 4, kIoWait = 1;
// DRAM refresh: DMA channel 0 takes the bus for a cycle every 72 clocks.
constexpr unsigned kRefreshPeriod = 72, kRefreshCycle = 4;
constexpr int kQueueSize = 4;

} // namespace sim::cpu8088::clocks
