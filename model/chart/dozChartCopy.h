#pragma once
// A chart's content copied into another chart: what a frame of one chart part
// on another sheet shows (frames on the chart's own sheet are its MoreFrames).
// A copy costs the chart's settings and series, never its pictures: image
// fills name the same embedded objects.
namespace celvane {

class TsChart;

// Everything ASource shows (elements, axes, resources, series with their point
// styles) in place of ATarget's; ATarget keeps its workbook, sheet, frames
// (anchor, size and MoreFrames) and index. Each series copied counts against the read in progress, as
// a series read does.
void CopyChartContent(const TsChart& ASource, TsChart& ATarget);

}  // namespace celvane
