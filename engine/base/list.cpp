// placeholder replaced by the LIST implementation
