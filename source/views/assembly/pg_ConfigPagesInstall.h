#pragma once
// The six configuration pages in the device view: each page object goes into its tab of the
// slide-in panel and serves the view's page hooks. The pages get the view's middle tier
// (through one set of value accessors that the view keeps), its fields for the new link
// settings and its request row for the clock button.
class TfrmSelectRV5;

void InstallConfigPages(TfrmSelectRV5& view);
