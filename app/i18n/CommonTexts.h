// Text numbers that many screens show, named once (Language.h gives the
// text of a number in the chosen language).
#pragma once

// "Cannot connect to server. Please try again Later!"
constexpr int kTextCannotConnect = 611;
