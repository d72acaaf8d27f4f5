; PLANET.COM: shows the planet of TALU.DAT turning in the view compiled into
; GUSH.DAT, on VGA in unchained 320 x 200 mode, triple buffered: each frame is
; drawn into a page that is neither shown nor waiting to be shown, then handed
; to the CRT controller at once, which shows it from the next retrace on.
;
;   PLANET            the animation; Space pauses and goes on, Left turns the
;                     spin westward (the default), Right eastward, + and -
;                     change the columns turned per frame (1..8), Escape or Q
;                     quits; other keys are ignored
;   PLANET /TURN n    starts with turn n (0..255), and /PAUSE starts paused;
;                     the two in either order
;   PLANET /DUMP n    draws one frame with turn n (0..255) and writes the four
;                     planes of that page to DUMP.BIN (plane 0's 16000 bytes,
;                     then planes 1, 2 and 3), for testing
;   PLANET /?         shows the usage and the keys
;
; Both files are read from the current directory. A missing, short or
; malformed file (a map byte outside 1..80 included, or a gush that
; planetview's reader would refuse), too little memory or a bad command line
; prints one line and ends with errorlevel 1, the screen left in text mode;
; nothing of the gush runs before all of it has been checked.
;
; Pages: the four 16 KB quarters of each plane; the animation uses the first
; three. Their start addresses differ only in the high byte, so one OUT sets
; a page and the CRT controller never latches half an address. A page handed
; over is shown from the start of the next vertical retrace; without an
; interrupt nothing tells when that was, so the display keeps time with the
; timer (channel 0, set to count down by one from 65536 at the usual 18.2 Hz)
; and counts a waiting page as shown once a whole refresh period, with a
; margin, has passed since it was handed over, or once it has seen a retrace
; begin since then. Only a machine that draws a frame in less than a refresh
; ever waits, and then for the retrace: one new frame per refresh.
;
; Memory: the map gets a 64 KB segment of its own, laid out as the gush reads
; it, 128 rows of 512 bytes, each row's 256 bytes followed by the same 256
; bytes again, so that SI = 0..255 turns the planet. The gush gets a second
; 64 KB segment and is loaded at GUSH_LOAD_OFFSET; its code holds no absolute
; address. Build: nasm -f bin -o PLANET.COM planet.asm (palette.inc and
; format.inc are made from the project's palette and file formats at build
; time).

        cpu     8086
        org     100h

DOS                     equ 21h
DOS_PRINT               equ 09h
DOS_CREATE              equ 3Ch
DOS_OPEN_READ           equ 3D00h
DOS_CLOSE               equ 3Eh
DOS_READ                equ 3Fh
DOS_WRITE               equ 40h
DOS_DELETE              equ 41h
DOS_ALLOCATE            equ 48h
DOS_RESIZE              equ 4Ah
DOS_EXIT_OK             equ 4C00h
DOS_EXIT_FAILED         equ 4C01h
BIOS_VIDEO              equ 10h
BIOS_KEYBOARD           equ 16h
KEY_READ                equ 00h
BIOS_DATA_SEGMENT       equ 40h
KEY_BUFFER_HEAD         equ 1Ah         ; in the BIOS data segment; head = tail: no key
KEY_BUFFER_TAIL         equ 1Ch
KEY_ESCAPE              equ 1Bh
KEY_SPACE               equ ' '
SCAN_LEFT               equ 4Bh
SCAN_RIGHT              equ 4Dh
MIN_STEP                equ 1
MAX_STEP                equ 8
MODE_TEXT               equ 0003h
MODE_320X200            equ 0013h

PSP_TAIL_LENGTH         equ 80h
PSP_TAIL                equ 81h
TAIL_MAX_LENGTH         equ 126         ; leaves room for the closing CR
CR                      equ 0Dh
LF                      equ 0Ah

SEGMENT_PARAGRAPHS      equ 1000h       ; 64 KB
STACK_BYTES             equ 512

%include "format.inc"

MAP_FILE_OFFSET         equ 8000h       ; read into the upper half, laid out downward

GUSH_LOAD_OFFSET        equ 16
GUSH_READ_LIMIT         equ 10000h - GUSH_LOAD_OFFSET   ; more than any gush, less than the segment
GUSH_MIN_BYTES          equ GUSH_HEADER_BYTES + GUSH_PLANES  ; four lone RETFs
RADIUS_STEP_MASK        equ RADIUS_STEP - 1
; Two bytes as LODSW reads them: the first in AL.
MOV_AL_WORD             equ (MODRM_AL_SI << 8) | OP_MOV_BYTE
MOV_AH_WORD             equ (MODRM_AH_SI << 8) | OP_MOV_BYTE
ADD_IMM8_WORD           equ (MODRM_DI << 8) | OP_ADD_IMM8
ADD_IMM16_WORD          equ (MODRM_DI << 8) | OP_ADD_IMM16
%if SOURCE_ROW_PITCH != 2 * MAP_COLUMNS
%error "load_map lays each map row out twice over, so the pitch must be two rows"
%endif
%if GUSH_MAX_BYTES >= GUSH_READ_LIMIT || GUSH_LOAD_OFFSET + GUSH_MAX_BYTES + 4 > 10000h
%error "the gush segment must hold the longest gush, the four bytes after it and one more to read"
%endif
%if MAX_SOURCE_DISPLACEMENT + MAP_TURNS - 1 >= 10000h
%error "a MOV checked against MAX_SOURCE_DISPLACEMENT must read inside the map segment at every turn"
%endif

VGA_SEGMENT             equ 0A000h
SCREEN_CENTRE_X         equ SCREEN_WIDTH / 2
SCREEN_CENTRE_Y         equ SCREEN_HEIGHT / 2
PAGE_BYTES              equ PLANE_ROW_BYTES * SCREEN_HEIGHT   ; 16000 a plane
PAGE_0                  equ 0
PAGE_1                  equ 4000h
PAGE_HIGH_STEP          equ 40h         ; pages 0, 1, 2 start at 0000h, 4000h, 8000h
PAGE_HIGH_ALL_THREE     equ 00h ^ 40h ^ 80h     ; the third page of two is this xor both
NO_PAGE                 equ 0FFh
DUMP_BYTES              equ GUSH_PLANES * PAGE_BYTES  ; 64000

SEQ_INDEX               equ 3C4h
SEQ_MAP_MASK            equ 02h
SEQ_MEMORY_MODE         equ 04h
MEMORY_MODE_UNCHAINED   equ 06h         ; chain-4 and odd/even off, all 256 KB
ALL_PLANES              equ 0Fh
CRTC_INDEX              equ 3D4h
CRTC_START_HIGH         equ 0Ch
CRTC_START_LOW          equ 0Dh
CRTC_UNDERLINE          equ 14h
UNDERLINE_NO_DWORD      equ 00h
CRTC_MODE_CONTROL       equ 17h
MODE_CONTROL_BYTE       equ 0E3h
GC_INDEX                equ 3CEh
GC_READ_MAP             equ 04h
DAC_WRITE_INDEX         equ 3C8h
DAC_DATA                equ 3C9h
INPUT_STATUS            equ 3DAh
IN_VERTICAL_RETRACE     equ 08h

PIT_COUNTER_0           equ 40h
PIT_CONTROL             equ 43h
PIT_0_RATE_GENERATOR    equ 34h         ; counter 0, low then high byte, mode 2
PIT_0_SQUARE_WAVE       equ 36h         ; counter 0, low then high byte, mode 3 (the BIOS's)
PIT_0_LATCH             equ 00h
; A 70.086 Hz refresh lasts 17025 timer ticks of 1.193182 MHz; the 1%
; margin covers a refresh a little slower than the VGA's crystal promises.
; Between one refresh and this, a frame needlessly waits for the retrace.
REFRESH_TICKS           equ 17200

start:
        cld
        mov     sp, stack_top
        call    claim_memory
        call    parse_command_tail
        call    load_map
        call    load_gush
        call    enter_unchained_mode
        call    load_palette
        call    clear_screen
        cmp     byte [dump_mode], 0
        jne     dump_frame

        call    start_clock
animate:
        xor     bl, bl
        mov     bh, [draw_page]
        call    draw_frame
        call    hand_over
        call    take_keys
        mov     al, [step]
        cmp     byte [westward], 0
        jne     .turn
        neg     al
.turn:
        add     [turn], al              ; 0..255, wrapping
        jmp     animate

quit:
        call    leave_graphics_mode
        mov     ax, DOS_EXIT_OK
        int     DOS

; Draws one frame on page 1, copies its four planes into the map segment
; (the map is no longer needed) and writes them as DUMP.BIN.
dump_frame:
        mov     bx, PAGE_1
        call    draw_frame
        mov     ax, [map_segment]
        mov     es, ax
        push    ds
        mov     ax, VGA_SEGMENT
        mov     ds, ax
        xor     di, di
        mov     dx, GC_INDEX
        xor     bl, bl
.plane:
        mov     al, GC_READ_MAP
        mov     ah, bl
        out     dx, ax
        mov     si, PAGE_1
        mov     cx, PAGE_BYTES / 2
        rep     movsw
        inc     bl
        cmp     bl, GUSH_PLANES
        jb      .plane
        pop     ds
        call    leave_graphics_mode

        mov     dx, dump_name
        xor     cx, cx
        mov     ah, DOS_CREATE
        int     DOS
        mov     dx, msg_dump_create
        jc      fail
        mov     bx, ax
        push    ds
        mov     ax, [map_segment]
        mov     ds, ax
        xor     dx, dx
        mov     cx, DUMP_BYTES
        mov     ah, DOS_WRITE
        int     DOS
        pop     ds
        jc      .write_failed
        cmp     ax, DUMP_BYTES
        jne     .write_failed
        mov     ah, DOS_CLOSE
        int     DOS
        jc      .close_failed
        mov     ax, DOS_EXIT_OK
        int     DOS
.write_failed:
        mov     ah, DOS_CLOSE
        int     DOS
.close_failed:
        ; A short DUMP.BIN must not pass for a picture.
        mov     dx, dump_name
        mov     ah, DOS_DELETE
        int     DOS
        mov     dx, msg_dump_write
        jmp     fail

; Prints the '$'-terminated line at DS:DX and ends with errorlevel 1.
fail:
        push    dx
        call    leave_graphics_mode
        pop     dx
        mov     ah, DOS_PRINT
        int     DOS
        mov     ax, DOS_EXIT_FAILED
        int     DOS

show_help:
        mov     dx, msg_help
        mov     ah, DOS_PRINT
        int     DOS
        mov     ax, DOS_EXIT_OK
        int     DOS

; A .COM program owns all free memory: shrink to the image and its stack,
; then take one 64 KB block for the map and one for the gush.
claim_memory:
        mov     bx, (program_end - $$ + 100h + 15) / 16
        mov     ah, DOS_RESIZE
        int     DOS
        mov     dx, msg_memory
        jc      fail
        mov     bx, SEGMENT_PARAGRAPHS
        mov     ah, DOS_ALLOCATE
        int     DOS
        jc      fail
        mov     [map_segment], ax
        mov     bx, SEGMENT_PARAGRAPHS
        mov     ah, DOS_ALLOCATE
        int     DOS
        jc      fail
        mov     [gush_segment], ax
        ret

; Sets dump_mode, turn and paused from the command tail: empty, /? (shows
; the help and ends), /DUMP n alone, or /TURN n and /PAUSE in any order, n
; decimal 0..255, blanks around the parts; letters in either case. BP is
; nonzero once an option of the animation has been read.
parse_command_tail:
        mov     bl, [PSP_TAIL_LENGTH]
        cmp     bl, TAIL_MAX_LENGTH
        jbe     .length_ok
        mov     bl, TAIL_MAX_LENGTH
.length_ok:
        xor     bh, bh
        mov     byte [PSP_TAIL + bx], CR
        mov     si, PSP_TAIL
        call    skip_blanks
        cmp     al, CR
        je      .done
        cmp     al, '/'
        jne     .usage
        cmp     byte [si + 1], '?'
        jne     .options
        add     si, 2
        call    skip_blanks
        cmp     al, CR
        je      show_help
        jmp     .usage
.options:
        xor     bp, bp
.option:
        inc     si                      ; past the '/'
        mov     di, dump_word
        call    match_word
        je      .dump
        mov     di, turn_word
        call    match_word
        je      .turn
        mov     di, pause_word
        call    match_word
        jne     .usage
        mov     byte [paused], 1
        jmp     .next
.turn:
        call    read_turn
.next:
        inc     bp
        call    skip_blanks
        cmp     al, CR
        je      .done
        cmp     al, '/'
        je      .option
        jmp     .usage
.dump:
        test    bp, bp
        jnz     .usage
        call    read_turn
        call    skip_blanks
        cmp     al, CR
        jne     .usage
        mov     byte [dump_mode], 1
.done:
        ret
.usage:
        mov     dx, msg_usage
        jmp     fail

; Compares the letters at SI with the upper-case word at DI (ends in 0),
; SI's in either case. ZF set: they match, and SI is past them; clear: SI
; is where it was.
match_word:
        push    si
.letter:
        mov     ah, [di]
        test    ah, ah
        jz      .matched
        lodsb
        and     al, 0DFh                ; upper case; harmless for non-letters here
        inc     di
        cmp     al, ah
        je      .letter
        pop     si
        ret
.matched:
        pop     ax                      ; SI stays past the word
        ret

; Reads the turn at SI, blanks first: decimal 0..255 into turn, SI past it.
read_turn:
        call    skip_blanks
        xor     dx, dx                  ; the value
        xor     cx, cx                  ; digits seen
.digit:
        mov     al, [si]
        sub     al, '0'
        cmp     al, 9
        ja      .digits_end
        inc     si
        inc     cx
        xor     ah, ah
        xchg    ax, dx
        mov     bl, 10
        mul     bl                      ; AX = value * 10, DX's digit kept
        add     dx, ax
        cmp     dx, MAP_TURNS - 1
        ja      parse_command_tail.usage
        jmp     .digit
.digits_end:
        jcxz    parse_command_tail.usage
        mov     [turn], dx
        ret

; Moves SI past spaces and tabs; returns the next character in AL.
skip_blanks:
        mov     al, [si]
        cmp     al, ' '
        je      .blank
        cmp     al, 9
        je      .blank
        ret
.blank:
        inc     si
        jmp     skip_blanks

; Reads TALU.DAT (exactly 32768 bytes) into the upper half of the map
; segment and lays it out from offset 0 upward. Row r goes to 512r and
; 512r + 256; its source, 8000h + 256r, is never behind what row r - 1 has
; written, so the forward copy only ever overwrites rows already done.
load_map:
        mov     dx, talu_name
        mov     ax, DOS_OPEN_READ
        int     DOS
        mov     dx, msg_talu_open
        jc      fail
        mov     bx, ax
        push    ds
        mov     ax, [map_segment]
        mov     ds, ax
        mov     dx, MAP_FILE_OFFSET
        mov     cx, MAP_FILE_BYTES
        mov     ah, DOS_READ
        int     DOS
        pop     ds
        mov     dx, msg_talu_read
        jc      fail
        mov     dx, msg_talu_size
        cmp     ax, MAP_FILE_BYTES
        jne     fail
        call    expect_end_of_file
        mov     ah, DOS_CLOSE
        int     DOS
        mov     dx, msg_talu_read
        jc      fail

        push    ds
        push    es
        mov     ax, [map_segment]
        mov     ds, ax
        mov     es, ax
        mov     si, MAP_FILE_OFFSET
        mov     cx, MAP_FILE_BYTES
.class:
        lodsb
        sub     al, LOWEST_CLASS        ; classes 1..80 become 0..79
        cmp     al, HIGHEST_CLASS - LOWEST_CLASS
        ja      .bad_class
        loop    .class
        mov     si, MAP_FILE_OFFSET
        xor     di, di
        mov     dx, MAP_ROWS
.row:
        mov     cx, MAP_COLUMNS / 2
        rep     movsw
        sub     si, MAP_COLUMNS
        mov     cx, MAP_COLUMNS / 2
        rep     movsw
        dec     dx
        jnz     .row
        pop     es
        pop     ds
        ret
.bad_class:
        pop     es
        pop     ds
        mov     dx, msg_talu_class
        jmp     fail

; With the file of handle BX read as far as it should go, fails with the
; message at DX unless nothing is left.
expect_end_of_file:
        push    dx
        mov     dx, spare_byte
        mov     cx, 1
        mov     ah, DOS_READ
        int     DOS
        pop     dx
        jc      fail
        test    ax, ax
        jnz     fail
        ret

; Reads GUSH.DAT into the gush segment at GUSH_LOAD_OFFSET and checks all of
; it before anything runs, by the rules of planetview's reader: the length,
; the radius byte, the four near jumps and the plane codes (check_plane_codes).
; Sets the entry pointer and the box offset.
load_gush:
        mov     dx, gush_name
        mov     ax, DOS_OPEN_READ
        int     DOS
        mov     dx, msg_gush_open
        jc      fail
        mov     bx, ax
        push    ds
        mov     ax, [gush_segment]
        mov     ds, ax
        mov     dx, GUSH_LOAD_OFFSET
        mov     cx, GUSH_READ_LIMIT
        mov     ah, DOS_READ
        int     DOS
        pop     ds
        mov     dx, msg_gush_read
        jc      fail
        mov     dx, msg_gush_large
        cmp     ax, GUSH_MAX_BYTES
        ja      fail
        mov     dx, msg_gush_short
        cmp     ax, GUSH_MIN_BYTES
        jb      fail
        mov     [gush_bytes], ax
        mov     ah, DOS_CLOSE
        int     DOS
        mov     dx, msg_gush_read
        jc      fail

        push    es
        mov     ax, [gush_segment]
        mov     es, ax
        mov     dx, msg_gush_radius
        mov     al, [es:GUSH_LOAD_OFFSET]
        cmp     al, MIN_RADIUS
        jb      fail
        cmp     al, MAX_RADIUS
        ja      fail
        test    al, RADIUS_STEP_MASK
        jnz     fail
        xor     ah, ah
        mov     [radius], ax

        mov     dx, msg_gush_entries
        mov     bx, GUSH_LOAD_OFFSET + 1        ; entry 0 in the segment
.entry:
        cmp     byte [es:bx], OP_JUMP_NEAR
        jne     fail
        add     bx, GUSH_ENTRY_SIZE
        cmp     bx, GUSH_LOAD_OFFSET + GUSH_HEADER_BYTES
        jb      .entry
        pop     es
        call    check_plane_codes

        mov     ax, [gush_segment]
        mov     [gush_entry + 2], ax
        ; DI0 = (100 - R) * 80 + (160 - R) / 4, the box's top-left pixel
        mov     ax, SCREEN_CENTRE_Y
        sub     ax, [radius]
        mov     bx, PLANE_ROW_BYTES
        mul     bx
        mov     bx, SCREEN_CENTRE_X
        sub     bx, [radius]
        shr     bx, 1
        shr     bx, 1
        add     ax, bx
        mov     [box_offset], ax
        ret

; Walks the four plane codes of the gush loaded, front to back, and fails
; unless each is made of the seven forms only, in runs as the gush's format
; gives them, and closed by its RETF: a run is an optional ADD DI (3-byte form
; 1..127, 4-byte form 128 and more), then pairs (MOV AL, MOV AH, STOSW), then
; at most one single (MOV AL, STOSB), with at least one MOV; every run but a
; plane's first begins with ADD DI; no MOV reads past the laid-out map's last
; row. Entry 0 must jump to the byte after the header, entry i to the byte
; after plane code i - 1's RETF, and the file must end with plane code 3's.
; So no entry lands in the header or past the end, every byte run is one the
; walk has read, and every read stays inside the map segment. The walk reads
; two bytes at a time where it can; the zero bytes after the file end it at
; any form the end cuts off.
check_plane_codes:
        push    ds
        mov     ax, [gush_segment]
        mov     ds, ax
        mov     bx, [cs:gush_bytes]
        add     bx, GUSH_LOAD_OFFSET            ; the end of the file in the segment
        ; Four zero bytes after the file: no form begins with 0 and none is
        ; longer than four bytes, so a walk over a form the end cuts off
        ; stops in them.
        xor     ax, ax
        mov     [bx], ax
        mov     [bx + 2], ax
        mov     di, GUSH_LOAD_OFFSET + 1        ; entry 0
        mov     si, GUSH_LOAD_OFFSET + GUSH_HEADER_BYTES
.plane_code:
        mov     ax, [di + 1]
        add     ax, di
        add     ax, GUSH_ENTRY_SIZE             ; where the jump lands, mod 64 KB
        cmp     ax, si
        jne     .bad_entry
.after_pair:                                    ; or at the plane code's start
        lodsw
        cmp     ax, MOV_AL_WORD
        je      .mov_al
.run:                                           ; AX: the next two bytes, no MOV AL
        cmp     ax, ADD_IMM8_WORD
        je      .add_imm8
        cmp     ax, ADD_IMM16_WORD
        je      .add_imm16
        cmp     al, OP_RETF
        jne     .bad_code
        dec     si
        add     di, GUSH_ENTRY_SIZE
        cmp     di, GUSH_LOAD_OFFSET + GUSH_HEADER_BYTES
        jb      .plane_code
        cmp     si, bx
        jne     .bad_code                       ; bytes after plane code 3
        pop     ds
        ret
.add_imm8:
        lodsb
        test    al, al
        jle     .bad_code                       ; 0, or 128..255: negative to the 8086
        lodsw
        cmp     ax, MOV_AL_WORD
        jne     .bad_code
.mov_al:
        lodsw
        cmp     ax, MAX_SOURCE_DISPLACEMENT
        ja      .bad_code
        lodsw
        cmp     ax, MOV_AH_WORD
        jne     .single
        lodsw
        cmp     ax, MAX_SOURCE_DISPLACEMENT
        ja      .bad_code
        lodsb
        cmp     al, OP_STOSW
        je      .after_pair
        jmp     .bad_code
.single:
        cmp     al, OP_STOSB
        jne     .bad_code
        dec     si
        lodsw
        jmp     .run
.add_imm16:
        lodsw
        cmp     ax, MAX_SHORT_STEP
        jbe     .bad_code                       ; 0, or a step of the 3-byte form
        lodsw
        cmp     ax, MOV_AL_WORD
        je      .mov_al
.bad_code:
        pop     ds
        mov     dx, msg_gush_code
        jmp     fail
.bad_entry:
        pop     ds
        mov     dx, msg_gush_entries
        jmp     fail

enter_unchained_mode:
        mov     ax, MODE_320X200
        int     BIOS_VIDEO
        mov     byte [graphics_mode], 1
        mov     dx, SEQ_INDEX
        mov     ax, (MEMORY_MODE_UNCHAINED << 8) | SEQ_MEMORY_MODE
        out     dx, ax
        mov     dx, CRTC_INDEX
        mov     ax, (UNDERLINE_NO_DWORD << 8) | CRTC_UNDERLINE
        out     dx, ax
        mov     ax, (MODE_CONTROL_BYTE << 8) | CRTC_MODE_CONTROL
        out     dx, ax
        ret

leave_graphics_mode:
        cmp     byte [clock_started], 0
        je      .clock_done
        mov     al, PIT_0_SQUARE_WAVE
        out     PIT_CONTROL, al
        xor     al, al
        out     PIT_COUNTER_0, al
        out     PIT_COUNTER_0, al
        mov     byte [clock_started], 0
.clock_done:
        cmp     byte [graphics_mode], 0
        je      .done
        mov     ax, MODE_TEXT
        int     BIOS_VIDEO
        mov     byte [graphics_mode], 0
.done:
        ret

; Counter 0 to count down by one per tick, from 65536, at the rate the BIOS
; keeps (so its clock keeps going); the square wave it had counts by two.
start_clock:
        cli
        mov     al, PIT_0_RATE_GENERATOR
        out     PIT_CONTROL, al
        xor     al, al
        out     PIT_COUNTER_0, al
        out     PIT_COUNTER_0, al
        sti
        mov     byte [clock_started], 1
        call    note_time
        ret

; Adds the timer ticks since the last call to since_handed, which stops at
; 0FFFFh. Called after each plane, so no two calls are a whole counter
; period (55 ms) apart on any machine the gush is made for; a longer gap
; would only make the waiting page look younger, never older.
note_time:
        mov     al, PIT_0_LATCH
        out     PIT_CONTROL, al
        in      al, PIT_COUNTER_0
        mov     ah, al
        in      al, PIT_COUNTER_0
        xchg    al, ah
        mov     cx, [cs:last_count]
        mov     [cs:last_count], ax
        sub     cx, ax                  ; the counter goes down
        add     [cs:since_handed], cx
        jnc     .done
        mov     word [cs:since_handed], 0FFFFh
.done:
        ret

load_palette:
        mov     dx, DAC_WRITE_INDEX
        xor     al, al
        out     dx, al
        inc     dx                      ; DAC_DATA
        mov     si, palette
        mov     cx, PALETTE_SIZE * 3
.component:
        lodsb
        out     dx, al
        loop    .component
        ret

; Both pages, all four planes, to colour 0.
clear_screen:
        push    es
        mov     dx, SEQ_INDEX
        mov     ax, (ALL_PLANES << 8) | SEQ_MAP_MASK
        out     dx, ax
        mov     ax, VGA_SEGMENT
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 8000h               ; 64 KB of each plane
        rep     stosw
        pop     es
        ret

; Draws the planet with the current turn on the page at offset BX: entry i
; into plane i, each from DI0 = BX + box offset, with DS:SI the map turned
; by SI = turn, ES = video memory, the direction flag clear. planetview's
; cycle model counts this routine, the main loop, note_time, hand_over and
; take_keys instruction by instruction, held to the assembler's listing by
; display_clocks_test.
draw_frame:
        push    ds
        push    es
        push    bp
        mov     bp, [box_offset]
        add     bp, bx
        mov     si, [turn]
        mov     word [gush_entry], GUSH_LOAD_OFFSET + 1
        mov     ax, VGA_SEGMENT
        mov     es, ax
        mov     ax, [map_segment]
        mov     ds, ax
        mov     dx, SEQ_INDEX
        mov     al, SEQ_MAP_MASK
        out     dx, al
        inc     dx                      ; the sequencer's data port
        mov     bl, 1                   ; map mask of plane 0
        cld
.plane:
        mov     al, bl
        out     dx, al
        mov     di, bp
        call    far [cs:gush_entry]
        add     word [cs:gush_entry], GUSH_ENTRY_SIZE
        call    note_time
        shl     bl, 1
        cmp     bl, 1 << GUSH_PLANES
        jb      .plane
        pop     bp
        pop     es
        pop     ds
        ret

; Hands the page just drawn (draw_page) to the CRT controller. The page
; waiting before it must be on the screen first, or the third page would
; not be free: it is, once a whole refresh has passed since it was handed
; over, else after the next retrace begins. Then sets draw_page to the
; page that is neither shown nor waiting.
hand_over:
        mov     al, [waiting_page]
        cmp     al, NO_PAGE
        je      .hand
        call    note_time
        cmp     word [since_handed], REFRESH_TICKS
        jae     .shown
        call    wait_retrace_start
.shown:
        mov     al, [waiting_page]
        mov     [shown_page], al
.hand:
        mov     dx, CRTC_INDEX
        mov     al, CRTC_START_HIGH
        mov     ah, [draw_page]
        out     dx, ax
        mov     [waiting_page], ah
        call    note_time
        mov     word [since_handed], 0
        mov     al, PAGE_HIGH_ALL_THREE
        xor     al, [shown_page]
        xor     al, [waiting_page]
        mov     [draw_page], al
        ret

; Returns once the vertical retrace has begun after the call.
wait_retrace_start:
        mov     dx, INPUT_STATUS
.in_retrace:
        in      al, dx
        test    al, IN_VERTICAL_RETRACE
        jnz     .in_retrace
.before_retrace:
        in      al, dx
        test    al, IN_VERTICAL_RETRACE
        jz      .before_retrace
        ret

; Takes every key waiting in the BIOS buffer; while paused, waits for keys
; until Space goes on. Escape and Q quit at once.
take_keys:
        push    ds
        mov     ax, BIOS_DATA_SEGMENT
        mov     ds, ax
        mov     ax, [KEY_BUFFER_HEAD]
        cmp     ax, [KEY_BUFFER_TAIL]
        pop     ds
        jne     .read
        cmp     byte [paused], 0
        jne     .read
        ret
.read:
        mov     ah, KEY_READ
        int     BIOS_KEYBOARD
        call    take_key
        jmp     take_keys

; Acts on the key of AX (AH scan code, AL character).
take_key:
        cmp     al, KEY_ESCAPE
        je      quit
        mov     cl, al
        or      cl, 20h                 ; q or Q
        cmp     cl, 'q'
        je      quit
        cmp     al, KEY_SPACE
        je      .pause
        cmp     al, '+'
        je      .faster
        cmp     al, '-'
        je      .slower
        test    al, al                  ; the arrows give character 0 or E0h
        jz      .arrow
        cmp     al, 0E0h
        jne     .done
.arrow:
        cmp     ah, SCAN_LEFT
        je      .westward
        cmp     ah, SCAN_RIGHT
        jne     .done
        mov     byte [westward], 0
        ret
.westward:
        mov     byte [westward], 1
        ret
.pause:
        xor     byte [paused], 1
        ret
.faster:
        cmp     byte [step], MAX_STEP
        jae     .done
        inc     byte [step]
        ret
.slower:
        cmp     byte [step], MIN_STEP
        jbe     .done
        dec     byte [step]
.done:
        ret

talu_name       db 'TALU.DAT', 0
gush_name       db 'GUSH.DAT', 0
dump_name       db 'DUMP.BIN', 0
dump_word       db 'DUMP', 0
turn_word       db 'TURN', 0
pause_word      db 'PAUSE', 0

msg_usage       db 'Usage: PLANET [/TURN n] [/PAUSE] | /DUMP n   (n = 0..255; PLANET /? for more)', CR, LF, '$'
msg_help        db 'PLANET: the planet of TALU.DAT turning in the view of GUSH.DAT', CR, LF
                db CR, LF
                db 'Usage: PLANET [/TURN n] [/PAUSE] | /DUMP n', CR, LF
                db '  PLANET          spins the planet until Escape or Q', CR, LF
                db '  PLANET /TURN n  starts turned by n columns (0..255)', CR, LF
                db '  PLANET /PAUSE   starts paused: Space goes on', CR, LF
                db '  PLANET /DUMP n  draws one frame turned by n columns (0..255)', CR, LF
                db '                  into DUMP.BIN and ends', CR, LF
                db '  PLANET /?       shows this text', CR, LF
                db CR, LF
                db 'Keys: Space    pause, and go on', CR, LF
                db '      Left     spin westward (the start)', CR, LF
                db '      Right    spin eastward', CR, LF
                db '      + and -  more or fewer columns a frame (1 to 8, 1 at the start)', CR, LF
                db '      Esc, Q   quit', CR, LF
                db '      any other key is ignored', CR, LF, '$'
msg_memory      db 'ERROR: Not enough memory', CR, LF, '$'
msg_talu_open   db 'ERROR: Cannot open TALU.DAT', CR, LF, '$'
msg_talu_read   db 'ERROR: Cannot read TALU.DAT', CR, LF, '$'
msg_talu_size   db 'ERROR: TALU.DAT is not 32768 bytes long', CR, LF, '$'
msg_talu_class  db 'ERROR: TALU.DAT holds a byte that is no height class (1 to 80)', CR, LF, '$'
msg_gush_open   db 'ERROR: Cannot open GUSH.DAT', CR, LF, '$'
msg_gush_read   db 'ERROR: Cannot read GUSH.DAT', CR, LF, '$'
msg_gush_short  db 'ERROR: GUSH.DAT is too short', CR, LF, '$'
msg_gush_large  db 'ERROR: GUSH.DAT is too long', CR, LF, '$'
msg_gush_radius db 'ERROR: GUSH.DAT has a bad radius (not 4..64 in steps of 4)', CR, LF, '$'
msg_gush_entries db 'ERROR: GUSH.DAT has a bad entry table', CR, LF, '$'
msg_gush_code   db 'ERROR: GUSH.DAT holds code that is no gush', CR, LF, '$'
msg_dump_create db 'ERROR: Cannot create DUMP.BIN', CR, LF, '$'
msg_dump_write  db 'ERROR: Cannot write DUMP.BIN', CR, LF, '$'

        align   2                       ; whole words, one bus cycle each on the 8086
turn            dw 0
last_count      dw 0                    ; of timer counter 0
since_handed    dw 0                    ; timer ticks since waiting_page was handed over
gush_entry      dw 0, 0                 ; offset, segment of the entry to call
map_segment     dw 0
gush_segment    dw 0
gush_bytes      dw 0
radius          dw 0
box_offset      dw 0
dump_mode       db 0
graphics_mode   db 0
clock_started   db 0
paused          db 0
westward        db 1
step            db MIN_STEP             ; columns turned per frame
shown_page      db 00h                  ; high bytes of page start addresses
waiting_page    db NO_PAGE
draw_page       db PAGE_HIGH_STEP

palette:
%include "palette.inc"

image_end:
        absolute image_end + (image_end - $$) % 2      ; an even stack
stack_bottom    resb STACK_BYTES
stack_top:
spare_byte      resb 1
program_end:
