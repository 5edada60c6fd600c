#pragma once

// The wall clock's time of day in hundredths of a second (0..8,639,999).
long TimeOfDayHundredths();
