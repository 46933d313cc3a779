// Register emulation exports (velmora3_fremu_*): their commands come with the register
// emulation family and use the helpers of exportsupport.h like every other export.
