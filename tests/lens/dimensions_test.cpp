// The dimension kernel against closed forms, the sample count to the rim, and
// the solid request's text.
#include "lens/dimensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lens/profile_text.h"
#include "lens_request.h"

namespace {

using lens::Side;
using lens::Surface;
using lenstest::lensOf;

// A flat feed-side face at z = D: the rim ray enters at atan(R/D) and runs at
// asin(sin/n) inside; from (D, R) E = F + t (n - cos) must be P = F + n T.
TEST(Dimensions, RimRayAndCentreOnAFlatFeedSideFaceInClosedForm) {
  struct Case {
    double epsilon, R, D, length;
  };
  const Case cases[] = {{2.56, 10, 10, 1}, {11.7, 10, 10, 0.5}, {1.1, 10, 40, 3}, {4, 25, 15, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsilon);
    const double n = std::sqrt(c.epsilon), F = std::hypot(c.R, c.D);
    const double inside = std::asin(c.R / F / n);
    lens::DimensionGoals goals{lensOf(Side::Inner, Surface::Flat, c.epsilon, 0, c.D, 0), lens::ThicknessGoal::RimRay,
                               c.length, lens::WidthGoal::Radius, c.R};
    const auto rim = lens::solveDimensions(goals);
    ASSERT_TRUE(rim.solved()) << rim.problem;
    EXPECT_NEAR(rim.request.edgeThickness, c.length * (n - std::cos(inside)) / n, 1e-12 * c.R);
    EXPECT_EQ(rim.request.radius, c.R);

    // Thinner than the centre of a lens with no rim thickness there is none.
    const double least = (F - c.D) / (n - 1);
    goals.thicknessGoal = lens::ThicknessGoal::Centre;
    goals.thickness = least + c.length;
    const auto centre = lens::solveDimensions(goals);
    ASSERT_TRUE(centre.solved()) << centre.problem;
    EXPECT_NEAR(centre.request.edgeThickness, (c.D + (n - 1) * goals.thickness - F) / n, 1e-12 * c.R);
    goals.thickness = least * (1 - 1e-9);
    EXPECT_FALSE(lens::solveDimensions(goals).solved());
  }
}

TEST(Dimensions, OuterFaceApertureIsTwiceItsRadius) {
  const lens::DimensionGoals goals{lensOf(Side::Outer, Surface::Sphere, 2.3, 0, 12, 0, 0), lens::ThicknessGoal::Centre,
                                   9, lens::WidthGoal::ApertureDiameter, 22};
  const auto solved = lens::solveDimensions(goals);
  ASSERT_TRUE(solved.solved()) << solved.problem;
  EXPECT_EQ(solved.request.radius, 11);
}

// A given inner face is found for an aperture diameter wherever a lens of that
// shape gives it, also where doubling the radius from A/2 passes the widest
// face that makes a lens (R = 17.32 for the silicon sphere, met from behind
// beyond); the design at the radius found has its rim at A/2. Past the widest
// lens's aperture the reason is why lenses end.
TEST(Dimensions, ApertureDiameterOfAGivenInnerFace) {
  struct Case {
    const char* name;
    lens::LensRequest shape;
    lens::ThicknessGoal goal;
    double thickness, diameter;
  };
  const Case cases[] = {
      {"silicon sphere, no lens at twice A/2", lensOf(Side::Inner, Surface::Sphere, 11.7, 0, 10, 0, 40),
       lens::ThicknessGoal::RimRay, 1.5, 19.5},
      {"silicon sphere, a lens at twice A/2", lensOf(Side::Inner, Surface::Sphere, 11.7, 0, 10, 0, 40), lens::ThicknessGoal::RimRay, 1.5,
       12},
      {"flat face, narrower than A/2", lensOf(Side::Inner, Surface::Flat, 4, 0, 15, 0), lens::ThicknessGoal::RimRay,
       0.5, 25},
      {"flat face, centre thickness", lensOf(Side::Inner, Surface::Flat, 2.56, 0, 10, 0), lens::ThicknessGoal::Centre,
       8, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto solved = lens::solveDimensions({c.shape, c.goal, c.thickness, lens::WidthGoal::ApertureDiameter,
                                               c.diameter});
    ASSERT_TRUE(solved.solved()) << solved.problem;
    const auto design = lens::synthesizeToRim(solved.request, 11);
    ASSERT_TRUE(design.complete());
    EXPECT_NEAR(2.0 * design.samples.back().r2, c.diameter, 1e-12 * c.diameter);
  }
  const auto wider = lens::solveDimensions({cases[0].shape, lens::ThicknessGoal::RimRay, 1.5,
                                            lens::WidthGoal::ApertureDiameter, 34});
  const std::string whereLensesEnd =
      "no feed-side face gives an aperture diameter of 34.000000: the rim ray (radius 17.3205";
  EXPECT_EQ(wider.problem.rfind(whereLensesEnd, 0), 0u) << wider.problem;
}

TEST(Dimensions, SamplesToTheRim) {
  struct Case {
    double radius, step;
    int64_t count;
  };
  const Case cases[] = {{10, 1, 11},   {10, 1.5, 8},  {10, 2.2, 6},     {10, 20, 2},
                        {1, 0.1, 11},  {0.3, 0.1, 4}, {10, 10.0 / 3, 4}, {10, std::nan(""), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(lens::samplesToRim(c.radius, c.step), c.count) << c.radius << " / " << c.step;
  }
  const auto design = lens::synthesizeToRim(lensOf(Side::Inner, Surface::Flat, 2.56, 10.1, 10, 1), 7);
  ASSERT_TRUE(design.complete());
  EXPECT_EQ(design.samples.back().r1, 10.1);
}

TEST(Dimensions, MassFromVolumeAndDensity) {
  EXPECT_DOUBLE_EQ(lens::massGrams(1000, 0.1, 2.2), 2.2);   // 1000 mm^3 = 1 cm^3
  EXPECT_DOUBLE_EQ(lens::massGrams(1, 2.54, 1), 16.387064);  // 1 in^3
}

TEST(Dimensions, SolidRequestTextReadsBackExactly) {
  lens::SolidRequest request;
  request.unit = "in";
  request.axialShift = -0.1;
  request.name = "Lens 'A' \\ no. 2 \xc3\xbc";
  request.material = "PTFE (virgin)";
  request.density = 2.2;
  request.profile.feedFace = {{10, 0}, {10.000000000000002, 1.0 / 3}};
  request.profile.radiationFace = {{19.57, 0}, {std::nextafter(19.0, 20.0), 1e-300}};
  const auto back = lens::readSolidRequest(lens::solidRequestText(request));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->unit, "in");
  EXPECT_EQ(back->axialShift, -0.1);
  EXPECT_EQ(back->name, request.name);
  EXPECT_EQ(back->material, request.material);
  EXPECT_EQ(back->density, 2.2);
  ASSERT_EQ(back->profile.feedFace.size(), 2u);
  EXPECT_EQ(back->profile.feedFace[1].z, 10.000000000000002);
  EXPECT_EQ(back->profile.feedFace[1].r, 1.0 / 3);
  EXPECT_EQ(back->profile.radiationFace[1].z, std::nextafter(19.0, 20.0));
  EXPECT_EQ(back->profile.radiationFace[1].r, 1e-300);

  // Without a material or a density.
  request.material.clear();
  request.density.reset();
  const auto plain = lens::readSolidRequest(lens::solidRequestText(request));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->material, "");
  EXPECT_FALSE(plain->density);

  // With a matching layer beside the lens, and refused when a layer is cut short.
  request.layers.push_back({{{{9, 0}, {9.5, 1.0 / 3}}, {{10, 0}, {10.000000000000002, 1.0 / 3}}},
                            "layer", "matching layer", std::nullopt, 1.6});
  const std::string layered = lens::solidRequestText(request);
  const auto withLayer = lens::readSolidRequest(layered);
  ASSERT_TRUE(withLayer);
  ASSERT_EQ(withLayer->layers.size(), 1u);
  EXPECT_EQ(withLayer->layers[0].name, "layer");
  EXPECT_EQ(withLayer->layers[0].material, "matching layer");
  EXPECT_FALSE(withLayer->layers[0].density);
  EXPECT_EQ(withLayer->layers[0].permittivity, 1.6);
  EXPECT_EQ(withLayer->layers[0].profile.feedFace[1].z, 9.5);
  EXPECT_EQ(withLayer->layers[0].profile.radiationFace[1].z, 10.000000000000002);
  EXPECT_FALSE(lens::readSolidRequest(layered.substr(0, layered.size() - 8)));
  EXPECT_FALSE(lens::readSolidRequest(layered.substr(0, layered.find("permittivity"))));

  const std::string labels = "name n\nmaterial m\ndensity 1\n";
  const char* faces = "1\n1 2\n1\n3 4\n";
  ASSERT_TRUE(lens::readSolidRequest("mm 0\n" + labels + faces));
  for (const std::string& bad : std::vector<std::string>{"", "mm 0\n2\n1 2\n", "mm x\n" + labels + "0\n0\n",
                                "mm 0\n" + labels + "0\n0\nextra", "mm 0\n" + std::string(faces),
                                "mm 0\nname n\ndensity 1\n" + std::string(faces),
                                "mm 0\nname n\nmaterial m\ndensity heavy\n" + std::string(faces),
                                "mm 0\nname n\nmaterial m\n" + std::string(faces)}) {
    EXPECT_FALSE(lens::readSolidRequest(bad)) << bad;
  }
}

}  // namespace
