/* The stub as flat code for the address where the packer's ELF header (64
 * bytes) and its one program header (56) end; the packed stream follows it. */
SECTIONS {
  .text 0x400000 + 64 + 56 : { *(.text.start) *(.text*) *(.rodata*) *(.data*) *(.bss*) *(COMMON) }
  vorn_payload = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
