// Power transmission of a plane wave through one face of the lens, for the
// field in the plane of incidence (TM, the feed's theta component) and across
// it (TE, the phi component), with or without an ideal quarter-wave matching
// layer; and the power a ray keeps along its path in a lossy dielectric.
// Numbers in, numbers out; double precision.
//
// Angles are those of the ray in the first medium, from the face normal.
// Beyond the critical angle nothing is transmitted.
#pragma once

namespace radiation {

struct PolarisedTransmission {
  double te = 0.0;  // power transmission, field across the plane of incidence
  double tm = 0.0;  // field in the plane of incidence
};

// Bare face between indices n1 (the ray's side) and n2, from the Fresnel
// amplitude reflection coefficients: T = 1 - r^2.
PolarisedTransmission fresnelTransmission(double n1, double n2, double cosIncidence);

// The same face coated with a layer of index sqrt(n1 n2) whose thickness is a
// quarter of the wavelength inside it at normal incidence and at the design
// frequency: the layer's phase thickness at the ray's angle is
// (pi/2) cos(theta_layer). Lossless, so T = 1 - |r|^2 of the three-medium stack.
PolarisedTransmission matchedTransmission(double n1, double n2, double cosIncidence);

// sin of the angle in the first medium beyond which no ray leaves into the
// second: n2/n1 when n1 > n2, otherwise none (returns a value above 1).
double criticalSine(double n1, double n2);

// Share of the power a ray keeps over a path of length t inside a dielectric of
// index n and loss tangent tanDelta at the free-space wavelength lambda (same
// unit as t): exp(-2 pi n tanDelta t / lambda), the low-loss attenuation.
double dielectricKeep(double n, double lossTangent, double path, double wavelength);

}  // namespace radiation
