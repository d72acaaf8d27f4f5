; KEYS.COM: puts key presses into the BIOS keyboard buffer, so that the next
; program reads them as if they had been typed; for the display's DOSBox
; tests, whose command lines cannot type.
;
;   KEYS word...   one key per word: ESC, SPACE, LEFT, RIGHT (in either
;                  case), or any single character, given with scan code 0
;   KEYS           errorlevel 1 if a key is still waiting, else 0
;
; A key the buffer has no room for ends it with errorlevel 2.

        cpu     8086
        org     100h

DOS                     equ 21h
DOS_EXIT                equ 4Ch
BIOS_KEYBOARD           equ 16h
KEY_STORE               equ 05h
KEY_PEEK                equ 01h
PSP_TAIL_LENGTH         equ 80h
PSP_TAIL                equ 81h
CR                      equ 0Dh

start:
        cld
        mov     bl, [PSP_TAIL_LENGTH]
        xor     bh, bh
        mov     byte [PSP_TAIL + bx], CR
        mov     si, PSP_TAIL
        call    skip_blanks
        cmp     al, CR
        jne     .words
        mov     ah, KEY_PEEK
        int     BIOS_KEYBOARD
        mov     al, 0
        jz      exit
        mov     al, 1
        jmp     exit
.words:
        call    skip_blanks
        cmp     al, CR
        je      .done
        mov     di, si                  ; the word's start
.word_end:
        lodsb
        cmp     al, ' '
        je      .ended
        cmp     al, CR
        jne     .word_end
.ended:
        dec     si                      ; at the blank or CR after the word
        mov     cx, si
        sub     cx, di                  ; the word's length
        cmp     cx, 1
        jne     .named
        mov     cl, [di]
        xor     ch, ch
        jmp     .store
.named:
        mov     bx, key_names
.name:
        cmp     byte [bx], 0
        je      .unknown
        call    match_name
        je      .found
.next_name:
        inc     bx
        cmp     byte [bx - 1], 0
        jne     .next_name
        add     bx, 2
        jmp     .name
.found:
        mov     cx, [bx]
.store:
        mov     ah, KEY_STORE
        int     BIOS_KEYBOARD
        test    al, al
        mov     al, 2
        jnz     exit
        jmp     .words
.unknown:
        mov     al, 3
        jmp     exit
.done:
        mov     al, 0
exit:
        mov     ah, DOS_EXIT
        int     DOS

; Compares the word at DI (length CX) with the name at BX, case aside.
; ZF set on a match, with BX just past the name's closing 0.
match_name:
        push    si
        push    cx
        mov     si, di
.char:
        mov     al, [si]
        and     al, 0DFh
        cmp     al, [bx]
        jne     .differ
        inc     si
        inc     bx
        loop    .char
        cmp     byte [bx], 0
        jne     .differ
        inc     bx
        xor     al, al                  ; sets ZF
.differ:
        pop     cx
        pop     si
        ret

skip_blanks:
        mov     al, [si]
        cmp     al, ' '
        jne     .done
        inc     si
        jmp     skip_blanks
.done:
        ret

; Each name, its 0, then the key's scan code and character as CX holds them.
key_names:
        db      'ESC', 0
        dw      011Bh
        db      'SPACE', 0
        dw      3920h
        db      'LEFT', 0
        dw      4B00h
        db      'RIGHT', 0
        dw      4D00h
        db      0
