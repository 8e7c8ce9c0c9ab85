// uint32_t CallWithCalleeSavedPatterns(const void* Routine, const void* A, const void* B, void* C)
//
// Calls Routine(A, B, C) with RBX, RBP and R12 to R15 holding distinct bit patterns and
// returns a mask of the registers that no longer hold theirs afterwards: bit 0 RBX, 1 RBP,
// 2 R12, 3 R13, 4 R14, 5 R15. The harness saves and restores them itself, so a clobbering
// routine is reported, not passed on to the test.
        .intel_syntax noprefix
        .section .note.GNU-stack, "", @progbits
        .text

        .macro SAVE reg
        push    \reg
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset \reg, 0
        .endm

        .macro RESTORE reg
        pop     \reg
        .cfi_adjust_cfa_offset -8
        .cfi_restore \reg
        .endm

        .macro CHECK reg, pattern, bit
        movabs  r11, \pattern
        cmp     \reg, r11
        setne   cl
        movzx   ecx, cl
        shl     ecx, \bit
        or      eax, ecx
        .endm

        .globl CallWithCalleeSavedPatterns
        .type CallWithCalleeSavedPatterns, @function
        .p2align 4
CallWithCalleeSavedPatterns:
        .cfi_startproc
        SAVE    rbx
        SAVE    rbp
        SAVE    r12
        SAVE    r13
        SAVE    r14
        SAVE    r15
        sub     rsp, 8                          // the call below needs a 16-byte aligned stack
        .cfi_adjust_cfa_offset 8
        mov     rax, rdi
        mov     rdi, rsi
        mov     rsi, rdx
        mov     rdx, rcx
        movabs  rbx, 0x0B0B0B0B1B1B1B1B
        movabs  rbp, 0x0BB0BB0B1BB1BB1B
        movabs  r12, 0x1212121223232323
        movabs  r13, 0x1313131334343434
        movabs  r14, 0x1414141445454545
        movabs  r15, 0x1515151556565656
        call    rax
        xor     eax, eax
        CHECK   rbx, 0x0B0B0B0B1B1B1B1B, 0
        CHECK   rbp, 0x0BB0BB0B1BB1BB1B, 1
        CHECK   r12, 0x1212121223232323, 2
        CHECK   r13, 0x1313131334343434, 3
        CHECK   r14, 0x1414141445454545, 4
        CHECK   r15, 0x1515151556565656, 5
        add     rsp, 8
        .cfi_adjust_cfa_offset -8
        RESTORE r15
        RESTORE r14
        RESTORE r13
        RESTORE r12
        RESTORE rbp
        RESTORE rbx
        ret
        .cfi_endproc
        .size CallWithCalleeSavedPatterns, . - CallWithCalleeSavedPatterns

// A routine that breaks the convention on purpose, so the tests can show the harness notices.
        .globl ClobberR13
        .type ClobberR13, @function
ClobberR13:
        .cfi_startproc
        xor     r13d, r13d
        ret
        .cfi_endproc
        .size ClobberR13, . - ClobberR13
