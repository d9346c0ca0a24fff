// The dialogue's feed as the design command names it with --aperture BW,LEVEL:
// power pattern cos^n(theta/2), theta the angle from the axis at the feed,
// |level| dB below its peak at theta = beamwidth/2. A beamwidth of 0 (or below)
// is the isotropic feed, n = 0.
#pragma once

namespace lens {

struct Feed {
  double beamwidth = 0.0;  // degrees, full width; 0 for the isotropic feed
  double level = 0.0;      // dB at the beamwidth's edge, sign ignored
};

// Exponent n of cos^n(theta/2) that is |level| dB down at theta = beamwidth/2
// (beamwidth in degrees, below 360); 0 for beamwidth <= 0. Not finite for a
// beamwidth so narrow that cos(beamwidth/4) rounds to 1.
double feedExponent(double beamwidth, double level);

}  // namespace lens
