; SNAP.COM: stays in memory and watches the BIOS keyboard service. The first
; time a program waits for a key (INT 16h, function 00h), it waits for the
; next vertical retrace, writes the four planes of the page the CRT
; controller shows from then on to SHOWN.BIN (plane 0's 16000 bytes, then
; planes 1, 2 and 3, as PLANET /DUMP writes DUMP.BIN) and gives the program
; an Escape in place of a key. Every other call goes on to the BIOS. For the
; display's DOSBox tests: what PLANET shows on the screen, as a file.

        cpu     8086
        org     100h

DOS                     equ 21h
DOS_CREATE              equ 3Ch
DOS_CLOSE               equ 3Eh
DOS_WRITE               equ 40h
DOS_GET_VECTOR          equ 35h
DOS_SET_VECTOR          equ 25h
DOS_KEEP                equ 3100h
BIOS_KEYBOARD           equ 16h
KEY_READ                equ 00h
KEY_ESCAPE_WORD         equ 011Bh
VGA_SEGMENT             equ 0A000h
PAGE_BYTES              equ 16000
PLANES                  equ 4
CRTC_INDEX              equ 3D4h
CRTC_START_HIGH         equ 0Ch
CRTC_START_LOW          equ 0Dh
GC_INDEX                equ 3CEh
GC_READ_MAP             equ 04h
INPUT_STATUS            equ 3DAh
IN_VERTICAL_RETRACE     equ 08h

start:
        jmp     install

old_vector      dd 0
snapped         db 0
shown_name      db 'SHOWN.BIN', 0

keyboard:
        cmp     ah, KEY_READ
        jne     .bios
        cmp     byte [cs:snapped], 0
        je      .snap
.bios:
        jmp     far [cs:old_vector]
.snap:
        mov     byte [cs:snapped], 1
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        cld
        mov     dx, INPUT_STATUS
.in_retrace:
        in      al, dx
        test    al, IN_VERTICAL_RETRACE
        jnz     .in_retrace
.before_retrace:
        in      al, dx
        test    al, IN_VERTICAL_RETRACE
        jz      .before_retrace
        mov     dx, CRTC_INDEX
        mov     al, CRTC_START_LOW
        out     dx, al
        inc     dx
        in      al, dx
        mov     bl, al
        dec     dx
        mov     al, CRTC_START_HIGH
        out     dx, al
        inc     dx
        in      al, dx
        mov     bh, al
        mov     [cs:page_start], bx
        push    cs
        pop     ds
        mov     dx, shown_name
        xor     cx, cx
        mov     ah, DOS_CREATE
        int     DOS
        jc      .give_escape
        mov     bx, ax
        xor     cx, cx                  ; the plane
.plane:
        push    cx
        mov     dx, GC_INDEX
        mov     al, GC_READ_MAP
        mov     ah, cl
        out     dx, ax
        push    cs
        pop     es
        mov     di, buffer
        mov     ax, VGA_SEGMENT
        mov     ds, ax
        mov     si, [cs:page_start]
        mov     cx, PAGE_BYTES
        rep     movsb
        push    cs
        pop     ds
        mov     dx, buffer
        mov     cx, PAGE_BYTES
        mov     ah, DOS_WRITE
        int     DOS
        pop     cx
        inc     cx
        cmp     cx, PLANES
        jb      .plane
        mov     ah, DOS_CLOSE
        int     DOS
.give_escape:
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        mov     ax, KEY_ESCAPE_WORD
        iret

page_start      dw 0
buffer          times PAGE_BYTES db 0

resident_end:

install:
        mov     ax, (DOS_GET_VECTOR << 8) | BIOS_KEYBOARD
        int     DOS
        mov     [old_vector], bx
        mov     [old_vector + 2], es
        mov     dx, keyboard
        mov     ax, (DOS_SET_VECTOR << 8) | BIOS_KEYBOARD
        int     DOS
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, DOS_KEEP
        int     DOS
